#include "platform/media/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace arbook {

namespace {

void Put16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

bool WavWriter::Write(const std::string& path, std::span<const float> interleaved, int channels,
                      int sampleRate, std::string* error) {
    const uint32_t dataBytes = static_cast<uint32_t>(interleaved.size() * 2);
    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    Put32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);  // PCM
    Put16(bytes, static_cast<uint16_t>(channels));
    Put32(bytes, static_cast<uint32_t>(sampleRate));
    Put32(bytes, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(bytes, static_cast<uint16_t>(channels * 2));
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, dataBytes);
    for (float s : interleaved) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        Put16(bytes, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        if (error) *error = "cannot write the WAV file \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace arbook
