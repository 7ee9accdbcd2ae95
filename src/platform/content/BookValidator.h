#pragma once
// Checks a whole book: project.json, every scene, template, asset and addressable entry.

#include <string>
#include <vector>

namespace arbook {

struct ValidationReport {
    std::vector<std::string> problems;  // one line each, naming the file and JSON path
    int scenes = 0;
    int templates = 0;
    int assets = 0;
    int unchecked = 0;  // files of a kind no loader in this program reads
};

class BookValidator {
public:
    // Uses the current engine; opens the book on it.
    static ValidationReport Validate(const std::string& folder);
};

}  // namespace arbook
