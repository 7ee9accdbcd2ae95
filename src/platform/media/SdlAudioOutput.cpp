#include "platform/media/SdlAudioOutput.h"

#include <SDL2/SDL.h>

#include <vector>

namespace arbook {

namespace {

// Queued audio above this is dropped: a frame that ran late must not make the sound lag the
// picture for the rest of the run. Below it, wall-clock jitter is absorbed.
constexpr double kMaxQueuedSeconds = 0.25;
// Silence queued at open, so the first engine frames never underrun the device.
constexpr double kPrefillSeconds = 0.05;

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error, int sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = nullptr;  // fed with SDL_QueueAudio
    SDL_AudioSpec have{};
    SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (dev == 0) {
        if (error) *error = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(dev, have.freq));
    std::vector<float> silence(static_cast<size_t>(kPrefillSeconds * have.freq) * 2, 0.0f);
    SDL_QueueAudio(dev, silence.data(), static_cast<Uint32>(silence.size() * sizeof(float)));
    SDL_PauseAudioDevice(dev, 0);
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioOutput::queuedSeconds() const {
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / (sizeof(float) * 2 * sampleRate_);
}

void SdlAudioOutput::Write(std::span<const float> frames) {
    if (frames.empty() || queuedSeconds() > kMaxQueuedSeconds) return;
    SDL_QueueAudio(device_, frames.data(), static_cast<Uint32>(frames.size_bytes()));
}

}  // namespace arbook
