/*
 * Writes float samples as a 16-bit PCM WAV file. Open writes a header with a data size of zero,
 * Append converts samples and counts frames, and Close rewrites the header with the final size.
 * The static Write runs all three for a finished buffer.
 */
#include "platform/media/WavWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace arbook {

namespace {

constexpr size_t kHeaderBytes = 44;
using Header = std::array<char, kHeaderBytes>;

// Bytes are placed low first by shifting, as WAV requires, whatever the byte order of the machine.
void Put16(char* at, uint16_t v) {
    at[0] = static_cast<char>(v & 0xff);
    at[1] = static_cast<char>(v >> 8);
}

void Put32(char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

void PutTag(char* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) at[i] = tag[i];
}

Header MakeHeader(int channels, int sampleRate, uint32_t dataBytes) {
    Header h{};
    PutTag(&h[0], "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the samples.
    Put32(&h[4], 36 + dataBytes);
    PutTag(&h[8], "WAVE");
    PutTag(&h[12], "fmt ");
    Put32(&h[16], 16);
    Put16(&h[20], 1);  // PCM
    Put16(&h[22], static_cast<uint16_t>(channels));
    Put32(&h[24], static_cast<uint32_t>(sampleRate));
    // Bytes per second: 48000 Hz stereo gives 48000 * 2 * 2 = 192000.
    Put32(&h[28], static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(&h[32], static_cast<uint16_t>(channels * 2));
    Put16(&h[34], 16);
    PutTag(&h[36], "data");
    Put32(&h[40], dataBytes);
    return h;
}

std::vector<char> Pcm16(std::span<const float> samples) {
    std::vector<char> out(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        // Clamping comes first because a louder sample would not fit 16 bits and would wrap to the
        // opposite sign. Full scale is symmetric: 1.0 becomes 32767 and -1.0 becomes -32767.
        const float c = std::clamp(samples[i], -1.0f, 1.0f);
        Put16(&out[2 * i], static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
    }
    return out;
}

}  // namespace

bool WavWriter::Write(const std::string& path, std::span<const float> interleaved, int channels,
                      int sampleRate, std::string* error) {
    WavWriter w;
    if (!w.Open(path, channels, sampleRate, error)) return false;
    w.Append(interleaved);
    return w.Close(error);
}

WavWriter::~WavWriter() {
    if (isOpen()) Close();
}

bool WavWriter::Open(const std::string& path, int channels, int sampleRate, std::string* error) {
    // A file still open is completed before its path and frame count are replaced.
    if (isOpen()) Close();
    path_ = path;
    channels_ = channels;
    sampleRate_ = sampleRate;
    frames_ = 0;
    file_.open(path, std::ios::binary | std::ios::trunc);
    const Header header = MakeHeader(channels_, sampleRate_, 0);
    if (file_) file_.write(header.data(), static_cast<std::streamsize>(header.size()));
    // One check covers both a failed open and a failed header write.
    if (!file_) {
        file_.close();
        if (error) *error = "cannot write the WAV file \"" + path + "\"";
        return false;
    }
    return true;
}

void WavWriter::Append(std::span<const float> interleaved) {
    if (!isOpen() || interleaved.empty()) return;
    const auto bytes = Pcm16(interleaved);
    file_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    frames_ += static_cast<int64_t>(interleaved.size()) / channels_;
}

bool WavWriter::Close(std::string* error) {
    if (!isOpen()) return false;
    const Header header = MakeHeader(channels_, sampleRate_, static_cast<uint32_t>(frames_ * channels_ * 2));
    // Overwrites the 44 header bytes in place; 480 stereo frames give a data size of 1920. Stream
    // errors stick, so a failed write in Append shows up in the check below.
    file_.seekp(0);
    file_.write(header.data(), static_cast<std::streamsize>(header.size()));
    const bool ok = static_cast<bool>(file_);
    file_.close();
    if (!ok && error) *error = "cannot write the WAV file \"" + path_ + "\"";
    return ok;
}

}  // namespace arbook
