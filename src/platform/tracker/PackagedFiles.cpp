/*
 * Locates packaged files and copies them into the persistent data folder.
 */
#include "platform/tracker/PackagedFiles.h"

#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Log.h"

namespace arbook {

namespace fs = std::filesystem;

std::string PackagedFiles::PathOf(const std::string& name) { return Application::streamingAssetsPath() + "/" + name; }

bool PackagedFiles::CopyOut(const std::string& name, const std::function<void(const std::string& path)>& done) {
    fs::path source = PathOf(name);
    fs::path target = fs::path(Application::persistentDataPath()) / name;
    // The temporary lies beside the target, so the rename stays in one folder and an older copy is
    // kept until the new one is complete.
    fs::path tmp = target;
    tmp += ".part";
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (!ec) fs::copy_file(source, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(tmp, target, ec);
    // Each step runs only if the one before succeeded, so ec holds the first error.
    if (ec) {
        fs::remove(tmp, ec);
        Log::Error("Cannot copy packaged file " + source.string() + " to " + target.string());
        return false;
    }
    if (done) done(target.string());
    return true;
}

}  // namespace arbook
