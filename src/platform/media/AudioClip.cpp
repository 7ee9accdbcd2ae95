#include "platform/media/AudioClip.h"

namespace arbook {

AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioSamples> samples)
    : Object(std::move(name)), samples_(std::move(samples)) {}

float AudioClip::length() const {
    return static_cast<float>(static_cast<double>(samples_->frames) / samples_->frequency);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
    auto s = std::make_shared<AudioSamples>();
    s->channels = channels;
    s->frequency = frequency;
    s->frames = static_cast<int64_t>(interleaved.size()) / channels;
    s->data = std::move(interleaved);
    return std::make_unique<AudioClip>(std::move(name), std::move(s));
}

}  // namespace arbook
