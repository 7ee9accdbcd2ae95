#pragma once
// Writes interleaved float samples as a 16-bit PCM WAV file (values clipped to -1..1).

#include <span>
#include <string>

namespace arbook {

class WavWriter {
public:
    // False with `error` set (naming the path) when the file cannot be written.
    static bool Write(const std::string& path, std::span<const float> interleaved, int channels,
                      int sampleRate, std::string* error = nullptr);
};

}  // namespace arbook
