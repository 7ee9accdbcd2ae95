#pragma once
// A handle to one play of an audio item or clip. It stays safe to use after the sound has ended
// or the engine has gone: it then reports not playing and ignores changes.

#include <memory>
#include <vector>

#include "platform/media/AudioMixer.h"

namespace arbook {

class AudioInstance {
public:
    AudioInstance() = default;
    AudioInstance(std::weak_ptr<AudioMixer> mixer, std::vector<VoiceId> voices)
        : mixer_(std::move(mixer)), voices_(std::move(voices)) {}

    // Something was started (the item existed and had a clip).
    explicit operator bool() const { return !voices_.empty(); }
    bool IsPlaying() const;
    void Stop(float fadeOut = 0.0f);

    // The playback rate of this play (1 = the clip's own); replaces the authored pitch.
    float pitch() const;
    void set_pitch(float pitch);
    float volume() const;
    void set_volume(float volume);
    // Seconds into the clip of the first voice.
    double time() const;

    const std::vector<VoiceId>& voices() const { return voices_; }

private:
    std::weak_ptr<AudioMixer> mixer_;
    std::vector<VoiceId> voices_;
};

}  // namespace arbook
