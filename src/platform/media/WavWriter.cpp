#include "platform/media/WavWriter.h"

#include <algorithm>
#include <cmath>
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

std::vector<char> Header(int channels, int sampleRate, uint32_t dataBytes) {
    std::vector<char> h;
    PutTag(h, "RIFF");
    Put32(h, 36 + dataBytes);
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, 16);
    Put16(h, 1);  // PCM
    Put16(h, static_cast<uint16_t>(channels));
    Put32(h, static_cast<uint32_t>(sampleRate));
    Put32(h, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(h, static_cast<uint16_t>(channels * 2));
    Put16(h, 16);
    PutTag(h, "data");
    Put32(h, dataBytes);
    return h;
}

std::vector<char> Pcm16(std::span<const float> samples) {
    std::vector<char> out;
    out.reserve(samples.size() * 2);
    for (float s : samples) {
        const float c = std::clamp(s, -1.0f, 1.0f);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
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
    if (isOpen()) Close();
    path_ = path;
    channels_ = channels;
    sampleRate_ = sampleRate;
    frames_ = 0;
    file_.open(path, std::ios::binary | std::ios::trunc);
    const auto header = Header(channels_, sampleRate_, 0);
    if (file_) file_.write(header.data(), static_cast<std::streamsize>(header.size()));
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
    const auto header = Header(channels_, sampleRate_, static_cast<uint32_t>(frames_ * channels_ * 2));
    file_.seekp(0);
    file_.write(header.data(), static_cast<std::streamsize>(header.size()));
    const bool ok = static_cast<bool>(file_);
    file_.close();
    if (!ok && error) *error = "cannot write the WAV file \"" + path_ + "\"";
    return ok;
}

}  // namespace arbook
