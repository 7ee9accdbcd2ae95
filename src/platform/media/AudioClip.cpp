/*
 * Registers a loader that decodes audio files into AudioClip assets, and builds clips from samples
 * in memory. Both ways end in a clip holding shared AudioSamples, from which its length is worked
 * out.
 */
#include "platform/media/AudioClip.h"

#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioDecoder.h"

namespace arbook {

ARBOOK_REGISTER_ASSET_LOADER(AudioClip, {".wav", ".ogg", ".oga", ".mp3", ".flac"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<AudioClip> {
                                 AudioDecodeResult r = AudioDecoder::Decode(ctx.fullPath);
                                 if (!r.clip) ctx.Fail(r.error);
                                 // Replaces the name the decoder gave, which is only the file's
                                 // stem.
                                 r.clip->set_name(ctx.path);
                                 return std::shared_ptr<AudioClip>(std::move(r.clip));
                             });

AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioSamples> samples)
    : Object(std::move(name)), samples_(std::move(samples)) {}

float AudioClip::length() const {
    // Divides as double and narrows last: 66150 frames at 44100 give 1.5 seconds.
    return static_cast<float>(static_cast<double>(samples_->frames) / samples_->frequency);
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency) {
    auto s = std::make_shared<AudioSamples>();
    s->channels = channels;
    s->frequency = frequency;
    // Counted before the vector is moved away; six values in two channels make three frames.
    // channels must not be zero.
    s->frames = static_cast<int64_t>(interleaved.size()) / channels;
    s->data = std::move(interleaved);
    return std::make_unique<AudioClip>(std::move(name), std::move(s));
}

}  // namespace arbook
