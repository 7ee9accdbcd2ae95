/*
 * Keeps one sign-in as a JSON object in a per-app file. Save writes a temporary file beside the
 * real one, flushes it and renames it into place, so a failed save leaves the previous session
 * standing. Load gives nothing for a missing file or for text that does not parse to an object.
 */
#include "platform/cloud/SessionFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Log.h"

namespace arbook {

namespace {

// Anything but ASCII letters, digits, - and _ becomes _, so the name cannot add a folder
// separator: "my app/1" gives "my_app_1".
std::string SafeName(const std::string& appName) {
    std::string out;
    for (char c : appName) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += ok ? c : '_';
    }
    return out.empty() ? std::string("_") : out;
}

bool WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        // write may take only part of the data, so the loop goes on from off; an interrupted call
        // is simply repeated.
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

SessionFile::SessionFile(const std::string& folder, const std::string& appName)
    : folder_(folder), path_(folder + "/session-" + SafeName(appName) + ".json") {}

std::optional<nlohmann::json> SessionFile::Load() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    // The false makes malformed text come back as a discarded value instead of an exception.
    auto j = nlohmann::json::parse(ss.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::Warning("Saved sign-in " + path_ + " is not readable; signed out");
        return std::nullopt;
    }
    return j;
}

bool SessionFile::Save(const nlohmann::json& session) const {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    ::chmod(folder_.c_str(), 0700);
    std::string tmp = path_ + ".tmp";
    // Created owner-only from the start: the token is never readable by others, not even briefly.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Cannot write saved sign-in " + path_ + ": " + std::strerror(errno));
        return false;
    }
    ::fchmod(fd, 0600);
    // The flush must come before the rename, or a crash could leave the final name on incomplete
    // data.
    bool ok = WriteAll(fd, session.dump()) && ::fsync(fd) == 0;
    // close stands on the left so that it runs even after a failed write.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), path_.c_str()) != 0) {
        Log::Error("Cannot write saved sign-in " + path_ + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

void SessionFile::Clear() const { ::unlink(path_.c_str()); }

}  // namespace arbook
