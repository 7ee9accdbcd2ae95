#pragma once
// Checks a whole book: project.json, every scene, template, asset and addressable entry.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace arbook {

struct ValidationReport {
    std::vector<std::string> problems;  // one line each, naming the file and JSON path
    std::vector<std::string> warnings;  // what loads but will not work as a child would expect
    int scenes = 0;
    int templates = 0;
    int assets = 0;
    int unchecked = 0;  // files of a kind no loader in this program reads
};

class Scene;
class Book;

class BookValidator {
public:
    // Uses the current engine; opens the book on it.
    static ValidationReport Validate(const std::string& folder);

    // Checks that modules built on content add (each module registers its own when it loads):
    // one on the book's settings, reporting problems; one on every scene as built (not started),
    // reporting warnings. Each line names the file.
    using SettingsCheck = std::function<void(const nlohmann::json& settings, std::vector<std::string>& problems)>;
    using SceneCheck =
        std::function<void(Scene& scene, const std::string& file, std::vector<std::string>& warnings)>;
    static bool AddSettingsCheck(SettingsCheck check);
    static bool AddSceneCheck(SceneCheck check);
    // What a later module loads from a book (the audio catalogue, ...) is checked by the same
    // reader `play` uses: the module registers a check, which adds one line per problem.
    using BookCheck = std::function<void(const Book& book, std::vector<std::string>& problems)>;
    static bool AddBookCheck(BookCheck check);
};

}  // namespace arbook
