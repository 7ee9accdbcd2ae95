/*
 * Runs a book through the loaders and builders the program uses, and gathers what they throw into
 * one report. Validate opens the book, then goes through settings, scenes, templates, assets,
 * addressables and the registered book checks, in that order. Most steps run inside a small
 * wrapper that turns an exception into a report line, so one bad file does not hide the next. The
 * registered checks live in function-local lists that modules fill through the Add functions
 * before Validate is called. The finished list of problems is cleared of repeats at the end.
 */
#include "platform/content/BookValidator.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/Book.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"

namespace fs = std::filesystem;

namespace arbook {

namespace {

// The list is a local static, built on first call, so a module may register from its own static
// initialiser whatever the order in which modules are initialised.
std::vector<BookValidator::BookCheck>& BookChecks() {
    static std::vector<BookValidator::BookCheck> checks;
    return checks;
}

// A scene's error that only passes on another file's (a template or an asset that failed to
// load) says nothing new when that file's own error is in the report: each problem is said once.
void RemoveRepeats(std::vector<std::string>& problems) {
    // Taken from the full list before anything is dropped, so the order of the lines does not
    // matter. With "t: bad" in the report, "s: cannot load template: t: bad" goes; without it, the
    // longer line stays as the sole word on the fault.
    std::set<std::string> seen(problems.begin(), problems.end());
    std::vector<std::string> kept;
    std::set<std::string> said;
    for (auto& p : problems) {
        bool passedOn = false;
        for (const char* wrapper : {": cannot load template: ", ": cannot load asset: "})
            if (auto at = p.find(wrapper);
                at != std::string::npos && seen.count(p.substr(at + std::strlen(wrapper))))
                passedOn = true;
        // The first of several equal lines is kept in its place, so the report still follows the
        // order of the checks.
        if (!passedOn && said.insert(p).second) kept.push_back(p);
    }
    problems = std::move(kept);
}

// Builds the template alone in a scratch scene and checks its values there. The scene is unloaded
// on both ways out, and a build error is passed on for the caller to report.
std::vector<std::string> CheckTemplate(const std::string& path, AssetDatabase& db) {
    Engine& engine = Engine::Get();
    Scene& staging = engine.CreateScene("<validate>", {}, -1, false);
    std::vector<std::string> problems;
    try {
        SceneBuilder builder(db);
        builder.AddTemplate(db.Load<ObjectTemplate>(path), staging);
        builder.Finish();
        problems = SceneManager::CheckValues(staging, path);
    } catch (...) {
        engine.UnloadScene(staging);
        throw;
    }
    engine.UnloadScene(staging);
    return problems;
}

std::vector<BookValidator::SettingsCheck>& SettingsChecks() {
    static std::vector<BookValidator::SettingsCheck> checks;
    return checks;
}

std::vector<BookValidator::SceneCheck>& SceneChecks() {
    static std::vector<BookValidator::SceneCheck> checks;
    return checks;
}

}  // namespace

// The constant result lets a registration serve as the initialiser of a static variable.
bool BookValidator::AddSettingsCheck(SettingsCheck check) {
    SettingsChecks().push_back(std::move(check));
    return true;
}

bool BookValidator::AddSceneCheck(SceneCheck check) {
    SceneChecks().push_back(std::move(check));
    return true;
}

bool BookValidator::AddBookCheck(BookCheck check) {
    BookChecks().push_back(std::move(check));
    return true;
}

ValidationReport BookValidator::Validate(const std::string& folder) {
    ValidationReport report;
    std::shared_ptr<Book> book;
    try {
        book = Book::Open(folder);
    } catch (const ContentError& e) {
        report.problems.push_back(e.what());
        return report;
    }
    SceneManager::OpenBook(book);
    AssetDatabase& db = AssetDatabase::Get();
    // Each use marks how much one exception may cut short: a single file or entry, not the whole
    // run.
    auto attempt = [&](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const ContentError& e) {
            report.problems.push_back(e.what());
        } catch (const std::exception& e) {
            report.problems.push_back(e.what());
        }
    };

    for (auto& check : SettingsChecks()) check(book->settings(), report.problems);

    // A set, since a scene is usually both in the build list and in the folder. Normalising turns
    // "scenes/./a.scene.json" into "scenes/a.scene.json", so the two spellings count as one; a
    // listed scene outside the folder is still checked.
    std::set<std::string> scenes;
    for (auto& s : book->scenes()) scenes.insert(fs::path(s.path).lexically_normal().generic_string());
    for (auto& s : book->ListFiles("scenes", ".scene.json")) scenes.insert(s);
    for (auto& s : scenes) {
        ++report.scenes;
        attempt([&] {
            auto inspect = [&](Scene& built) {
                for (auto& check : SceneChecks()) check(built, s, report.warnings);
            };
            for (auto& line : SceneManager::CheckScene(s, inspect)) report.problems.push_back(line);
        });
    }
    for (auto& t : book->ListFiles("templates", ".template.json")) {
        ++report.templates;
        attempt([&] {
            for (auto& line : CheckTemplate(t, db)) report.problems.push_back(line);
        });
    }
    for (auto& a : book->ListFiles("assets", "")) {
        // A file that no loader takes is counted but is not a problem.
        if (!AssetLoaderRegistry::Find(typeid(Object), a)) {
            ++report.unchecked;
            continue;
        }
        ++report.assets;
        attempt([&] { db.Load(a); });
    }
    // The outer attempt covers reading the file itself, the inner one a single entry, so later
    // entries are still checked after a bad one.
    attempt([&] {
        for (auto& [address, entry] : book->ReadAddressables()) {
            // The names are copied by init-capture because C++17 lambdas cannot capture structured
            // bindings directly.
            attempt([&, address = address, entry = entry] {
                // dump() adds quotes and escapes, so the address hero gives $["hero"].
                std::string at = "$[" + nlohmann::json(address).dump() + "]";
                // With an error code the file test returns false instead of throwing, and the
                // entry is then reported as having no file.
                std::error_code ec;
                if (!fs::is_regular_file(book->FullPath(entry.path), ec))
                    throw ContentError("addressables.json", at, "no file '" + entry.path + "'");
                if (AssetLoaderRegistry::HasExtension(entry.path, ".scene.json"))
                    return;  // checked with the scenes
                if (AssetLoaderRegistry::Find(typeid(Object), entry.path)) db.Load(entry.path);
            });
        }
    });
    for (auto& check : BookChecks()) attempt([&] { check(*book, report.problems); });
    // Has to come after every check, as a line is judged against the whole list.
    RemoveRepeats(report.problems);
    db.ReleaseAll();
    return report;
}

}  // namespace arbook
