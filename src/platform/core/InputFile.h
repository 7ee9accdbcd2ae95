#pragma once
// Reads a file that comes from outside (content, tracker data, scripts) with the limits every
// reader keeps: only regular files (a FIFO or a device such as /dev/zero would block or never end)
// and at most a given size, so one bad path cannot hang the program or exhaust its memory.

#include <cstddef>
#include <cstdint>
#include <string>

namespace arbook {

// Content files (scenes, templates, JSON assets, scripts) are far below this.
inline constexpr uint64_t kMaxContentFileBytes = 256ull << 20;

// The whole file into `out`, with `padding` spare bytes of capacity past its end. On failure
// `out` is untouched and the result says why ("not a regular file", "larger than the 256 MiB
// limit", "cannot be read"); empty on success.
std::string ReadInputFile(const std::string& path, uint64_t maxBytes, std::string& out, size_t padding = 0);

// The limit as a reader names it: "256 MiB", "64 KiB", "100 bytes".
std::string ByteLimitText(uint64_t bytes);

}  // namespace arbook
