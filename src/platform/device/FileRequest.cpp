/*
 * Reads a file in full inside Get and holds back only the completion flag. The URL becomes a path,
 * the path's bytes or an error text go into the request, and done_ is set last: at once without an
 * engine, otherwise by a task posted to the main thread. Callers poll isDone() before they look at
 * error() or bytes().
 */
#include "platform/device/FileRequest.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/Engine.h"

namespace arbook {

namespace {

namespace fs = std::filesystem;

// The path a URL names on this host, or an error.
bool PathOf(const std::string& url, std::string& path, std::string& error) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) {
        path = url;
        return true;
    }
    if (url.compare(0, scheme, "file") != 0) {
        error = "cannot read " + url + ": only files (a path or file://) are read on this host";
        return false;
    }
    path = url.substr(scheme + 3);
    return true;
}

std::string Read(const std::string& path, std::string& bytes) {
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (ec || !fs::exists(st)) return "cannot read " + path + ": no such file";
    if (!fs::is_regular_file(st)) return "cannot read " + path + ": not a regular file";
    const auto size = fs::file_size(path, ec);
    if (ec) return "cannot read " + path + ": " + ec.message();
    // Checked before the read, so an oversized file is refused without being loaded into memory.
    if (size > FileRequest::kMaxBytes)
        return "cannot read " + path + ": larger than the " + std::to_string(FileRequest::kMaxBytes >> 20) +
               " MB limit";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read " + path + ": " + std::strerror(errno);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return "cannot read " + path + ": read error";
    return {};
}

}  // namespace

std::shared_ptr<FileRequest> FileRequest::Get(const std::string& url) {
    auto r = std::make_shared<FileRequest>();
    r->url_ = url;
    std::string path;
    if (PathOf(url, path, r->error_)) r->error_ = Read(path, r->bytes_);
    if (!Engine::Current()) {
        r->done_ = true;
        return r;
    }
    // The task holds its own shared_ptr, so the request outlives a caller that drops it early.
    Engine::PostToMainThread([r] { r->done_ = true; });
    return r;
}

}  // namespace arbook
