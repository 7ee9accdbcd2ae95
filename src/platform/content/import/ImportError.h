#pragma once

#include <stdexcept>
#include <string>

namespace arbook {

// A model or image that cannot be imported. The message names the file and what is wrong with
// it, ready to be logged as it stands.
class ImportError : public std::runtime_error {
public:
    ImportError(const std::string& file, const std::string& problem)
        : std::runtime_error(file + ": " + problem), file_(file), problem_(problem) {}

    const std::string& file() const { return file_; }
    const std::string& problem() const { return problem_; }

private:
    std::string file_;
    std::string problem_;
};

}  // namespace arbook
