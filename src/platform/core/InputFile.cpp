/*
 * Opens a path, checks on the open descriptor that it is a regular file within the size limit, and
 * only then reads it into a local buffer that is moved to the caller at the end. Because the
 * descriptor is checked rather than the path, the file checked is the file read. Errors come back
 * as text, so an empty string means success.
 */
#include "platform/core/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace arbook {

std::string ByteLimitText(uint64_t bytes) {
    // The largest unit that divides the count exactly wins: 1536 is no whole number of KiB and
    // gives "1536 bytes". Zero gives "0 bytes".
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::string ReadInputFile(const std::string& path, uint64_t maxBytes, std::string& out, size_t padding) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer before the kind of file is known.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? "no such file"
                               : std::string("cannot be read (") + std::strerror(errno) + ")";
    struct stat st {};
    std::string error;
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = "larger than the " + ByteLimitText(maxBytes) + " limit for this kind of file";
    }
    if (!error.empty()) {
        ::close(fd);
        return error;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    std::string text;
    text.reserve(size + padding);
    text.resize(size);
    size_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked for, so the next one continues at done. Bytes
        // appended after fstat are not read.
        ssize_t n = ::read(fd, text.data() + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            break;
        }
        if (n == 0) break;  // shrank while read: what is there is the file
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!error.empty()) return error;
    text.resize(done);
    out = std::move(text);
    return {};
}

}  // namespace arbook
