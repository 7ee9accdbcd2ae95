#pragma once
// Writes interleaved float samples as a 16-bit PCM WAV file (values clipped to -1..1), either at
// once or streamed as they come, so a long run's mix never has to sit in memory.

#include <cstdint>
#include <fstream>
#include <span>
#include <string>

namespace arbook {

class WavWriter {
public:
    // False with `error` set (naming the path) when the file cannot be written.
    static bool Write(const std::string& path, std::span<const float> interleaved, int channels,
                      int sampleRate, std::string* error = nullptr);

    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file with a header for zero frames; Close fills in the real sizes.
    bool Open(const std::string& path, int channels, int sampleRate, std::string* error = nullptr);
    bool isOpen() const { return file_.is_open(); }
    void Append(std::span<const float> interleaved);
    bool Close(std::string* error = nullptr);
    const std::string& path() const { return path_; }
    int64_t frames() const { return frames_; }

private:
    std::ofstream file_;
    std::string path_;
    int channels_ = 2;
    int sampleRate_ = 48000;
    int64_t frames_ = 0;
};

}  // namespace arbook
