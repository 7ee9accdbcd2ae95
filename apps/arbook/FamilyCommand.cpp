// arbook family: the parent portal's part on a local cloud store — parents, their children, and
// the progress the app recorded for each child.

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Commands.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/Firestore.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook::cli {

namespace {

using V = FieldValue;

struct Options {
    std::string store;
    std::string email;
    std::string nickname;
};

std::string StorePath(const Options& o) {
    if (!o.store.empty()) return o.store;
    CloudSettings s;
    s.ApplyEnvironment();
    return s.ResolvedStorePath();
}

// Read commands never create a store by accident.
std::unique_ptr<LocalStore> OpenExisting(const std::string& path) {
    if (!std::filesystem::exists(path)) throw std::runtime_error("no cloud store at " + path + " (give --store PATH)");
    return std::make_unique<LocalStore>(path);
}

std::string ReadLineNoEcho(const char* prompt) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    std::getline(std::cin, line);
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return line;
}

// From a prompt on a terminal, else the first line of standard input; never from the command line.
std::string ReadPassword(const std::string& email) {
    if (isatty(STDIN_FILENO)) {
        std::string first = ReadLineNoEcho(("Password for " + email + ": ").c_str());
        std::string again = ReadLineNoEcho("Repeat the password: ");
        if (first != again) throw std::runtime_error("the two passwords differ; nothing was added");
        return first;
    }
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

LocalAccount Parent(LocalStore& store, const std::string& email) {
    auto account = store.FindAccount(email);
    if (!account) throw std::runtime_error("no parent account with the e-mail " + email);
    return *account;
}

std::vector<StoredDocument> Where(LocalStore& store, const std::string& collection,
                                  const std::vector<std::pair<std::string, std::string>>& equal) {
    Query q(nullptr, collection);
    for (auto& [field, value] : equal) q = q.WhereEqualTo(field, V::String(value));
    return store.RunQuery(q);
}

int AddParent(const Options& o) {
    LocalStore store(StorePath(o));
    std::string password = ReadPassword(o.email);
    std::string uid = store.AddAccount(o.email, password);
    std::printf("added parent %s (user id %s)\n", o.email.c_str(), uid.c_str());
    return kExitOk;
}

int AddChild(const Options& o) {
    auto store = OpenExisting(StorePath(o));
    LocalAccount parent = Parent(*store, o.email);
    std::string id = Firestore::GenerateId();
    store->SetDocument("ChildInfo", id, {{"ParentId", V::String(parent.userId)}, {"ChildNick", V::String(o.nickname)}}, true);
    std::printf("added child %s of %s (child id %s)\n", o.nickname.c_str(), parent.email.c_str(), id.c_str());
    return kExitOk;
}

int DisableParent(const Options& o) {
    auto store = OpenExisting(StorePath(o));
    if (!store->SetDisabled(o.email, true)) throw std::runtime_error("no parent account with the e-mail " + o.email);
    std::printf("disabled %s\n", o.email.c_str());
    return kExitOk;
}

std::string Nick(const StoredDocument& child) {
    auto it = child.fields.find("ChildNick");
    return it == child.fields.end() ? std::string("(no nickname)") : it->second.ToString();
}

int List(const Options& o) {
    std::string path = StorePath(o);
    auto store = OpenExisting(path);
    std::printf("store %s\n", path.c_str());
    for (auto& a : store->Accounts()) {
        std::printf("%s  user id %s%s\n", a.email.c_str(), a.userId.c_str(), a.disabled ? "  (disabled)" : "");
        for (auto& child : Where(*store, "ChildInfo", {{"ParentId", a.userId}}))
            std::printf("  %-20s child id %s\n", Nick(child).c_str(), child.id.c_str());
    }
    return kExitOk;
}

// Prints one child's records; returns false when a stored record could not be read.
bool PrintChild(LocalStore& store, const LocalAccount& parent, const StoredDocument& child) {
    bool ok = true;
    std::printf("  %s (child id %s)\n", Nick(child).c_str(), child.id.c_str());
    auto overall = Where(store, "AppProgress", {{"ParentId", parent.userId}, {"ChildId", child.id}});
    auto detail = Where(store, "AppExpProgress", {{"ParentId", parent.userId}, {"ChildId", child.id}});
    if (overall.empty() && detail.empty()) {
        std::printf("    no progress recorded\n");
        return true;
    }
    if (!overall.empty()) std::printf("    %-24s %s\n", "app", "overall");
    for (auto& doc : overall)
        for (auto& [field, value] : doc.fields) {
            if (field == "ParentId" || field == "ChildId") continue;
            std::printf("    %-24s %s%%\n", field.c_str(), value.ToString().c_str());
        }
    for (auto& doc : detail) {
        std::string app = doc.fields.count("AppId") ? doc.fields.at("AppId").ToString() : "(no AppId)";
        auto e = doc.fields.find("Experiments");
        if (e == doc.fields.end()) continue;
        auto j = nlohmann::json::parse(e->second.stringValue(), nullptr, false);
        if (e->second.type() != V::Type::String || j.is_discarded() || !j.is_object() ||
            (j.contains("Experiments") && !j["Experiments"].is_object())) {
            std::fprintf(stderr, "arbook family progress: AppExpProgress/%s: field \"Experiments\" is not a progress record\n",
                         doc.id.c_str());
            ok = false;
            continue;
        }
        std::printf("    %-24s %-24s %-6s %s\n", "app", "experiment", "done", "steps seen");
        const nlohmann::json experiments = j.value("Experiments", nlohmann::json::object());
        for (auto& [name, exp] : experiments.items()) {
            std::string steps;
            if (exp.is_object() && exp.contains("ExperimentViewedList") && exp["ExperimentViewedList"].is_array())
                for (auto& s : exp["ExperimentViewedList"]) steps += (steps.empty() ? "" : ", ") + (s.is_string() ? s.get<std::string>() : s.dump());
            std::string done = exp.is_object() && exp.contains("TotalExperiments") ? exp["TotalExperiments"].dump() + "%" : "?";
            std::printf("    %-24s %-24s %-6s %s\n", app.c_str(), name.c_str(), done.c_str(), steps.c_str());
        }
        if (j.contains("TotalProgress"))
            std::printf("    %-24s %-24s %s%% (%s steps)\n", app.c_str(), "all experiments", j["TotalProgress"].dump().c_str(),
                        j.value("CurrentTotalCount", nlohmann::json(0)).dump().c_str());
    }
    return ok;
}

int Progress(const Options& o) {
    auto store = OpenExisting(StorePath(o));
    std::vector<LocalAccount> parents;
    if (o.email.empty())
        parents = store->Accounts();
    else
        parents.push_back(Parent(*store, o.email));
    bool ok = true;
    for (auto& p : parents) {
        std::printf("%s\n", p.email.c_str());
        auto children = Where(*store, "ChildInfo", {{"ParentId", p.userId}});
        if (children.empty()) std::printf("  no children\n");
        for (auto& c : children) ok = PrintChild(*store, p, c) && ok;
    }
    return ok ? kExitOk : kExitBadInput;
}

const CommandRegistrar registrar("family", [](CLI::App& app) -> std::function<int()> {
    app.description("Parents, children and progress in a local cloud store (the parent portal's part)");
    app.require_subcommand(1);
    auto o = std::make_shared<Options>();
    app.add_option("--store", o->store, "The local cloud store (default: ARBOOK_CLOUD=local:PATH, else the app's data folder)");

    auto* addParent = app.add_subcommand("add-parent", "Add a parent account; the password is read from standard input or a prompt");
    addParent->add_option("email", o->email, "The parent's e-mail address")->required();
    auto* addChild = app.add_subcommand("add-child", "Add a child to a parent");
    addChild->add_option("email", o->email, "The parent's e-mail address")->required();
    addChild->add_option("nickname", o->nickname, "The child's nickname")->required();
    auto* disable = app.add_subcommand("disable-parent", "Disable a parent account (sign-in is refused)");
    disable->add_option("email", o->email, "The parent's e-mail address")->required();
    auto* list = app.add_subcommand("list", "List parents and their children");
    auto* progress = app.add_subcommand("progress", "Print each child's progress records as a table");
    progress->add_option("email", o->email, "Only this parent's children");
    for (auto* sub : {addParent, addChild, disable, list, progress}) sub->fallthrough();

    return [o, addParent, addChild, disable, list, progress]() -> int {
        try {
            if (addParent->parsed()) return AddParent(*o);
            if (addChild->parsed()) return AddChild(*o);
            if (disable->parsed()) return DisableParent(*o);
            if (list->parsed()) return List(*o);
            if (progress->parsed()) return Progress(*o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "arbook family: %s\n", e.what());
            return kExitBadInput;
        }
        return kExitUsage;
    };
});

}  // namespace

}  // namespace arbook::cli
