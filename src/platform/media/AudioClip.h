#pragma once
// Decoded audio: interleaved float samples at the file's own rate. The samples are shared, so a
// voice that is still sounding keeps them alive after the clip asset is released.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/media/AudioStream.h"

namespace arbook {

struct AudioSamples {
    std::vector<float> data;  // interleaved, `channels` values a frame
    int channels = 1;         // 1 or 2
    int frequency = 48000;    // frames a second
    int64_t frames = 0;
    // Set for a clip decoded as it plays: `data` stays empty, and each voice opens a stream of its
    // own from a position, looping or not, at a pitch (fixed for the voice).
    std::function<std::shared_ptr<AudioStream>(double startSeconds, bool loop, float pitch)> openStream;
};

class AudioClip : public Object {
public:
    AudioClip(std::string name, std::shared_ptr<const AudioSamples> samples);

    // Seconds: frames / frequency, exactly as decoded.
    float length() const;
    int frequency() const { return samples_->frequency; }
    int channels() const { return samples_->channels; }
    int64_t samples() const { return samples_->frames; }
    const std::shared_ptr<const AudioSamples>& data() const { return samples_; }

    // A clip made from samples in memory (tones for tests and generated sounds).
    static std::unique_ptr<AudioClip> FromSamples(std::string name, std::vector<float> interleaved,
                                                  int channels, int frequency);

private:
    std::shared_ptr<const AudioSamples> samples_;
};

}  // namespace arbook
