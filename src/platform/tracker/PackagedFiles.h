#pragma once
// Files packaged with the app, and the copy-out that makes one readable as a plain file.

#include <functional>
#include <string>

namespace arbook {

class PackagedFiles {
public:
    // The packaged file's path on this host: packaged-assets folder + "/" + name.
    static std::string PathOf(const std::string& name);
    // Copies the packaged file `name` to the persistent data folder (same relative path, through
    // a temporary file, replacing an older copy) and calls `done` with the copy's path. Returns
    // false, logs an error naming the file and does not call `done` when it cannot be copied.
    static bool CopyOut(const std::string& name, const std::function<void(const std::string& path)>& done);
};

}  // namespace arbook
