#pragma once
// A clip player on a scene object, mixed with the library's items on the same mixer. As in the
// original engine: it plays on enable when `playOnAwake` is set and it has a clip, stops when
// disabled, and Play restarts it. The library's stop-all leaves audio sources alone.

#include <memory>

#include "platform/core/Component.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioMixer.h"

namespace arbook {

class AudioService;

class AudioSource : public Component {
public:
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void set_clip(std::shared_ptr<AudioClip> clip) { clip_ = std::move(clip); }
    float volume() const { return volume_; }
    void set_volume(float v);
    float pitch() const { return pitch_; }
    void set_pitch(float p);
    bool loop() const { return loop_; }
    void set_loop(bool l);
    bool playOnAwake() const { return playOnAwake_; }
    void set_playOnAwake(bool p) { playOnAwake_ = p; }
    // Sounds from its object's position (attenuated and panned), rather than flat.
    bool spatial() const { return spatial_; }
    void set_spatial(bool s) { spatial_ = s; }
    float minDistance() const { return minDistance_; }
    void set_minDistance(float d) { minDistance_ = d; }
    float maxDistance() const { return maxDistance_; }
    void set_maxDistance(float d) { maxDistance_ = d; }

    void Play();
    // Plays after `delay` seconds of engine time; isPlaying is true while it waits.
    void PlayDelayed(float delay);
    // Plays `clip` once over whatever is playing; Stop ends it too.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();
    bool isPlaying() const;
    // Seconds into the clip; set before Play to start there.
    float time() const;
    void set_time(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioMixer* Mixer() const;
    VoiceId Start(const AudioClip* clip, float volume, float delay, double startSeconds);

    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool playOnAwake_ = true;
    bool spatial_ = false;
    float minDistance_ = 1.0f;
    float maxDistance_ = 500.0f;
    VoiceId voice_ = 0;
    double startTime_ = 0.0;
};

}  // namespace arbook
