// arbook family: parents, their children and the progress the app recorded for each child, on a
// local cloud store from a terminal (`arbook portal` serves the same to a parent's browser).

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "DataFolder.h"
#include "family/FamilyRecords.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/core/Application.h"
#include "platform/cloud/local/LocalFirestore.h"
#include "platform/cloud/local/LocalStore.h"

namespace arbook::cli {

namespace {

// One instance is shared by all the subcommands, and each handler reads just the fields it needs.
// An empty email is meaningful only to Progress, where it selects all parents.
struct Options {
    std::string store;
    std::string data;
    std::vector<std::string> unknown;  // words that are no command
    std::string email;
    std::string nickname;
};

// --store, else the store `arbook play` uses: ARBOOK_CLOUD=local:PATH, else the data folder's.
std::string StorePath(const Options& o) {
    if (!o.store.empty()) return o.store;
    // The folder is set before the settings are resolved, because the default store lies inside
    // it. An empty --data counts as not given and falls back to DefaultDataFolder.
    Application::set_persistentDataPath(o.data.empty() ? DefaultDataFolder() : o.data);
    CloudSettings s;
    s.ApplyEnvironment();
    return s.ResolvedStorePath();
}

// Read commands never create a store by accident.
std::shared_ptr<LocalStore> OpenExisting(const Options& o) {
    const std::string path = StorePath(o);
    if (!std::filesystem::exists(path)) {
        std::string where = !o.store.empty()  ? "given by --store"
                            : !o.data.empty() ? "in the data folder given by --data"
                                              : "in the default data folder; give --store PATH or --data DIR";
        throw std::runtime_error("no cloud store at " + path + " (" + where + ")");
    }
    return std::make_shared<LocalStore>(path);
}

// The documents as the parent portal keeps them, on the same store.
FamilyRecords Records(const std::shared_ptr<LocalStore>& store) {
    return FamilyRecords(std::make_shared<LocalFirestore>(store));
}

// Prompts on standard error, so standard output carries only the command's results. It changes the
// terminal's own settings, so it is meant for a standard input already known to be a terminal,
// which ReadPassword checks first.
std::string ReadLineNoEcho(const char* prompt) {
    std::fprintf(stderr, "%s", prompt);
    std::fflush(stderr);
    termios old{};
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    // Only echo is switched off. Line mode stays as it was, so backspace still works and the line
    // arrives on Enter.
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    std::string line;
    std::getline(std::cin, line);
    // The settings belong to the terminal rather than to this process, so without this the user's
    // shell would go on hiding what is typed.
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed either, so the line break is written here to keep later
    // output off the prompt's line.
    std::fprintf(stderr, "\n");
    return line;
}

// From a prompt on a terminal, else the first line of standard input; never from the command line.
std::string ReadPassword(const std::string& email) {
    if (isatty(STDIN_FILENO)) {
        // Asked twice because a typing slip cannot be seen. A mismatch throws before AddAccount is
        // reached.
        std::string first = ReadLineNoEcho(("Password for " + email + ": ").c_str());
        std::string again = ReadLineNoEcho("Repeat the password: ");
        if (first != again) throw std::runtime_error("the two passwords differ; nothing was added");
        return first;
    }
    std::string line;
    std::getline(std::cin, line);
    // getline removes only the line feed, so a piped line "secret\r\n" arrives as "secret\r". The
    // carriage return would otherwise become part of the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Turns a missing account into an error that names the e-mail, so callers can use the result
// unchecked. The account is returned by value and does not depend on the store afterwards.
LocalAccount Parent(LocalStore& store, const std::string& email) {
    auto account = store.FindAccount(email);
    if (!account) throw std::runtime_error("no parent account with the e-mail " + email);
    return *account;
}

int AddParent(const Options& o) {
    // Opened directly rather than through OpenExisting, so that the first parent can be added when
    // no store file exists yet. This comes before the password prompt, so a failure to open ends
    // the command before anything is typed.
    LocalStore store(StorePath(o));
    std::string password = ReadPassword(o.email);
    std::string uid = store.AddAccount(o.email, password);
    std::printf("added parent %s (user id %s)\n", o.email.c_str(), uid.c_str());
    return kExitOk;
}

int AddChild(const Options& o) {
    auto store = OpenExisting(o);
    // Children are filed under the parent's user id, not the e-mail, so the account is looked up
    // first. An unknown e-mail throws here, before any child is written.
    LocalAccount parent = Parent(*store, o.email);
    std::string id = Records(store).AddChild(parent.userId, o.nickname);
    std::printf("added child %s of %s (child id %s)\n", o.nickname.c_str(), parent.email.c_str(), id.c_str());
    return kExitOk;
}

int DisableParent(const Options& o) {
    auto store = OpenExisting(o);
    // A false result is reported as an unknown account. The account is flagged rather than
    // removed, so List still shows it, marked "(disabled)".
    if (!store->SetDisabled(o.email, true)) throw std::runtime_error("no parent account with the e-mail " + o.email);
    std::printf("disabled %s\n", o.email.c_str());
    return kExitOk;
}

// The flag, not an empty text, decides: a nickname stored as "" prints as blank, while a missing
// one prints the placeholder.
std::string Nick(const ChildRecord& child) { return child.hasNickname ? child.nickname : "(no nickname)"; }

int List(const Options& o) {
    // Resolved here only to be printed. OpenExisting resolves it again from the same options and
    // so opens the same path.
    const std::string path = StorePath(o);
    auto store = OpenExisting(o);
    FamilyRecords records = Records(store);
    std::printf("store %s\n", path.c_str());
    for (auto& a : store->Accounts()) {
        std::printf("%s  user id %s%s\n", a.email.c_str(), a.userId.c_str(), a.disabled ? "  (disabled)" : "");
        for (auto& child : records.Children(a.userId))
            std::printf("  %-20s child id %s\n", Nick(child).c_str(), child.id.c_str());
    }
    return kExitOk;
}

// Prints one child's records; returns false when a stored record could not be read.
bool PrintChild(const FamilyRecords& records, const LocalAccount& parent, const ChildRecord& child) {
    bool ok = true;
    std::printf("  %s (child id %s)\n", Nick(child).c_str(), child.id.c_str());
    ChildProgress progress = records.Progress(parent.userId, child.id);
    // A child without records is a normal case, not a failure, so it does not affect the exit
    // code.
    if (progress.empty()) {
        std::printf("    no progress recorded\n");
        return true;
    }
    // The heading waits for the first app that has an overall value, so a child with none gets no
    // empty table.
    bool header = false;
    for (auto& app : progress.apps) {
        // This tests whether a value is present, not its size: a recorded 0 still prints as "0%".
        if (!app.overall) continue;
        if (!header) std::printf("    %-24s %s\n", "app", "overall");
        header = true;
        std::printf("    %-24s %d%%\n", app.app.c_str(), *app.overall);
    }
    for (auto& app : progress.apps) {
        // A problem goes to standard error and clears ok, but the loop carries on, so this app's
        // detail, if there is one, and the remaining apps are still printed.
        if (!app.problem.empty()) {
            std::fprintf(stderr, "arbook family progress: %s\n", app.problem.c_str());
            ok = false;
        }
        if (!app.detail) continue;
        const std::string name = app.app.empty() ? "(no AppId)" : app.app;
        std::printf("    %-24s %-24s %-6s %s\n", "app", "experiment", "done", "steps seen");
        for (auto& [experiment, e] : app.detail->Experiments) {
            std::string steps;
            // The separator goes before each step except the first: "a" and "b" become "a, b".
            for (auto& step : e.ExperimentViewedList) steps += (steps.empty() ? "" : ", ") + step;
            // The sign is joined to the number before padding, so 40 fills the six-wide column as
            // "40%" and the steps stay aligned.
            std::string done = std::to_string(e.TotalExperiments) + "%";
            std::printf("    %-24s %-24s %-6s %s\n", name.c_str(), experiment.c_str(), done.c_str(),
                        steps.c_str());
        }
        // These totals are printed as they were recorded; they are not added up from the rows
        // above.
        std::printf("    %-24s %-24s %d%% (%d steps)\n", name.c_str(), "all experiments",
                    app.detail->TotalProgress, app.detail->CurrentTotalCount);
    }
    return ok;
}

int Progress(const Options& o) {
    auto store = OpenExisting(o);
    FamilyRecords records = Records(store);
    std::vector<LocalAccount> parents;
    // Without an e-mail every account is shown, disabled ones included. With one, Parent throws if
    // it is unknown.
    if (o.email.empty())
        parents = store->Accounts();
    else
        parents.push_back(Parent(*store, o.email));
    bool ok = true;
    for (auto& p : parents) {
        std::printf("%s\n", p.email.c_str());
        auto children = records.Children(p.userId);
        if (children.empty()) std::printf("  no children\n");
        // The call must stand to the left of &&. Written as "ok && PrintChild(...)", the first
        // unreadable record would stop the output for every child after it.
        for (auto& c : children) ok = PrintChild(records, p, c) && ok;
    }
    // Unreadable records change the exit code only after everything readable has been printed.
    return ok ? kExitOk : kExitBadInput;
}

const CommandRegistrar registrar("family", [](CLI::App& app) -> std::function<int()> {
    app.description("Parents, children and progress in a local cloud store, from a terminal");
    // An unknown word is named by the runner, which CLI11's "a subcommand is required" does not.
    app.require_subcommand(0, 1);
    // CLI11 keeps references to these fields and fills them during parsing, after this setup
    // function has returned. The returned callback holds a shared pointer, which keeps them alive
    // until it runs.
    auto o = std::make_shared<Options>();
    auto* store = app.add_option("--store", o->store,
                                 "The local cloud store (default: ARBOOK_CLOUD=local:PATH, else DATA/cloud/store.sqlite3)");
    // Refused together with --store, since an explicit store path leaves the data folder with no
    // part in finding the store.
    app.add_option("--data", o->data, "The data folder `arbook play` used (default: " + DataFolderDefaultText() + ")")
        ->excludes(store);
    // Collects stray words so that the callback can name them. The empty group keeps this option
    // out of --help.
    app.add_option("command", o->unknown)->group("");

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
    // Lets --store and --data also follow the subcommand, as in "arbook family list --store PATH".
    for (auto* sub : {addParent, addChild, disable, list, progress}) sub->fallthrough();

    return [o, addParent, addChild, disable, list, progress]() -> int {
        // A stray word refuses the run even when a valid subcommand was parsed as well, and only
        // the first such word is named.
        if (!o->unknown.empty() || !(addParent->parsed() || addChild->parsed() || disable->parsed() || list->parsed() ||
                                     progress->parsed())) {
            const std::string what = o->unknown.empty() ? "give a command" : "unknown command '" + o->unknown[0] + "'";
            std::fprintf(stderr, "arbook family: %s (expected add-parent, add-child, disable-parent, list or progress)\n",
                         what.c_str());
            return kExitUsage;
        }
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
        // The check above has already turned away a run with no parsed subcommand; this gives the
        // lambda a result on its last path.
        return kExitUsage;
    };
});

}  // namespace

}  // namespace arbook::cli
