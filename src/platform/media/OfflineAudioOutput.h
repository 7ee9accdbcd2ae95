#pragma once
// The deterministic output: keeps exact engine time. It can stream the mix to a WAV file (so
// headless runs can be listened to) and keep every frame in memory (so tests can measure it).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/AudioOutput.h"
#include "platform/media/WavWriter.h"

namespace arbook {

class OfflineAudioOutput final : public AudioOutput {
public:
    static constexpr int kDefaultSampleRate = 48000;
    explicit OfflineAudioOutput(int sampleRate = kDefaultSampleRate) : sampleRate_(sampleRate) {}

    const char* name() const override { return "offline"; }
    int sampleRate() const override { return sampleRate_; }
    void Write(std::span<const float> frames) override;

    bool recording() const { return recording_; }
    void set_recording(bool on) { recording_ = on; }
    int64_t framesWritten() const { return framesWritten_; }
    // Recorded interleaved stereo frames (empty unless recording).
    const std::vector<float>& recorded() const { return recorded_; }
    void ClearRecording() { recorded_.clear(); }
    bool WriteWav(const std::string& path, std::string* error = nullptr) const;

    // Streams every frame from now on into `path`; FinishFile completes the file.
    bool StartFile(const std::string& path, std::string* error = nullptr);
    bool FinishFile(std::string* error = nullptr);
    bool writingFile() const { return file_.isOpen(); }

private:
    int sampleRate_;
    bool recording_ = false;
    int64_t framesWritten_ = 0;
    std::vector<float> recorded_;
    WavWriter file_;
};

}  // namespace arbook
