#pragma once
// A file read whole through a URL, as the phone reads files inside its package: a plain path or a
// file:// URL. The read happens when asked and is delivered with the frame's main-thread
// completions, so a headless run stays repeatable; wait on isDone() once per frame.

#include <cstddef>
#include <memory>
#include <string>

namespace arbook {

class FileRequest {
public:
    // Files larger than this are refused (the tracker's data sets are a few megabytes).
    static constexpr size_t kMaxBytes = 256u << 20;

    static std::shared_ptr<FileRequest> Get(const std::string& url);

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Empty when the file was read; else what went wrong, naming the file.
    const std::string& error() const { return error_; }
    const std::string& bytes() const { return bytes_; }

private:
    std::string url_, error_, bytes_;
    bool done_ = false;
};

}  // namespace arbook
