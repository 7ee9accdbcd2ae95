#pragma once
// The interactive output: an SDL2 audio device fed from the main thread with the frames of each
// engine frame. Opened only when asked for; nothing else in the module needs SDL.

#include <memory>
#include <string>

#include "platform/media/AudioOutput.h"

namespace arbook {

class SdlAudioOutput final : public AudioOutput {
public:
    // Null with `error` set when there is no usable audio device.
    static std::unique_ptr<SdlAudioOutput> Open(std::string* error, int sampleRate = 48000);
    ~SdlAudioOutput() override;

    const char* name() const override { return "sdl"; }
    int sampleRate() const override { return sampleRate_; }
    void Write(std::span<const float> frames) override;
    // Seconds of audio queued on the device, not yet heard.
    double queuedSeconds() const;

private:
    SdlAudioOutput(unsigned device, int sampleRate) : device_(device), sampleRate_(sampleRate) {}
    unsigned device_;
    int sampleRate_;
};

}  // namespace arbook
