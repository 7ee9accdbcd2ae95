#pragma once
// Shared by the fuzz targets: a scratch folder for readers that take files, and a quiet log.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/Log.h"

namespace arbook::fuzz {

// One folder a process, in memory where the machine has it: the readers are fed a file per input.
inline const std::string& ScratchFolder() {
    // Never freed: the clean-up at exit still needs it.
    static const std::string& folder = *new std::string([] {
        std::string base = std::filesystem::is_directory("/dev/shm")
                               ? "/dev/shm"
                               : std::filesystem::temp_directory_path().string();
        std::string tmpl = base + "/arbook-fuzz-XXXXXX";
        if (!::mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }());
    return folder;
}

inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = ScratchFolder() + "/" + name;
    // A name an input makes up may clash with a file an earlier name made: that file is skipped.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (ec) return path;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

inline std::string WriteScratch(const std::string& name, const std::string& text) {
    return WriteScratch(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Readers report bad input through the log; thousands of inputs a second must not print it.
inline void QuietLog() { Log::SetStderr(false); }

// The folder goes when the fuzzer ends.
struct ScratchCleanup {
    ~ScratchCleanup() {
        std::error_code ec;
        std::filesystem::remove_all(ScratchFolder(), ec);
    }
};

}  // namespace arbook::fuzz
