#pragma once
// Files packaged with the app (the book's packaged/ folder, Application::streamingAssetsPath),
// read whole, as the phone reads them from its read-only package.

#include <optional>
#include <string>

namespace arbook {

class PackagedFiles {
public:
    // `path` starts with "/" ("/devices.json"). None when the file is missing or unreadable.
    static std::optional<std::string> ReadAll(const std::string& path);
};

}  // namespace arbook
