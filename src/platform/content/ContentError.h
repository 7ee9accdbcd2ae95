#pragma once

#include <stdexcept>
#include <string>

namespace arbook {

// Bad content: names the file and the JSON path of the offending value, so one line of the log
// is enough to find and fix it. Loads that raise it leave nothing behind.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string problem)
        : std::runtime_error(Format(file, jsonPath, problem)),
          file_(std::move(file)),
          jsonPath_(std::move(jsonPath)),
          problem_(std::move(problem)) {}

    const std::string& file() const { return file_; }
    const std::string& jsonPath() const { return jsonPath_; }
    const std::string& problem() const { return problem_; }

private:
    static std::string Format(const std::string& file, const std::string& path, const std::string& problem) {
        std::string s = file.empty() ? std::string("<content>") : file;
        if (!path.empty()) s += std::string(": ") + path;
        return s + ": " + problem;
    }
    std::string file_;
    std::string jsonPath_;
    std::string problem_;
};

}  // namespace arbook
