/*
 * Gives a test a project folder on disk that lasts as long as the object. Write puts one JSON
 * value in a file below root(), and WriteBook calls it twice to lay out a project with a single
 * scene.
 */
#pragma once
// A book written to a fresh temporary folder, removed afterwards.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace arbook::testing {

class BookFiles {
public:
    BookFiles() {
        // The process id keeps test processes that run side by side apart, and the counter does so
        // for objects within one process: the first name ends in -0, the next in -1.
        static std::atomic<int> counter{0};
        root_ = (std::filesystem::temp_directory_path() /
                 ("arbook-book-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                    .string();
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~BookFiles() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }
    void Write(const std::string& relative, const nlohmann::json& j) const {
        auto p = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << j.dump(2);
    }
    void WriteBook(const nlohmann::json& objects) const {
        Write(
            "project.json",
            {{"scenes", {"scenes/Main.scene.json"}},
             {"layers", {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", "", "Pages"}}});
        Write("scenes/Main.scene.json", {{"objects", objects}});
    }

private:
    std::string root_;
};

}  // namespace arbook::testing
