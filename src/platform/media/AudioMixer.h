#pragma once
// Mixes voices into interleaved stereo float at the output's rate. Nothing here knows the clock:
// the audio service renders exactly as many frames as engine time has passed, so a voice's end,
// a fade and IsPlaying all follow the engine clock. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioStream.h"

namespace arbook {

using VoiceId = uint64_t;

struct VoiceSettings {
    std::shared_ptr<const AudioSamples> samples;
    std::shared_ptr<AudioStream>
        stream;                   // instead of samples; `pitch`, `loop` and `startSeconds` do not apply
    const void* owner = nullptr;  // the item or source that started it, for group queries
    int group = 0;                // the kind of player (library items, audio sources)
    float volume = 1.0f;          // the instance's own volume
    float pitch = 1.0f;           // playback rate; 2 plays an octave up in half the time
    bool loop = false;
    double startSeconds = 0.0;        // position in the clip to start from
    double delaySeconds = 0.0;        // silence before the start
    std::function<float()> liveGain;  // read once a block: a setting that may change while playing
    bool spatial = false;
    Vec3 position{0};
    float minDistance = 1.0f;    // full volume up to here
    float maxDistance = 500.0f;  // attenuation stops here
};

class AudioMixer {
public:
    static constexpr int kChannels = 2;

    explicit AudioMixer(int sampleRate = 48000);

    int sampleRate() const { return sampleRate_; }
    void set_sampleRate(int rate) { sampleRate_ = rate; }

    // 0 when `settings` has neither samples nor a stream.
    VoiceId Play(VoiceSettings settings);

    // Started and neither played out nor asked to stop (a fading-out tail is not "playing").
    bool IsPlaying(VoiceId id) const;
    bool IsPlayingOwner(const void* owner) const;
    // Still making sound: playing or fading out.
    bool IsSounding(VoiceId id) const;
    int soundingCount() const { return static_cast<int>(voices_.size()); }

    // Fades to silence over `fadeOut` seconds, then the voice ends; 0 stops it at once (with a
    // few milliseconds' ramp against the click). It is no longer "playing" from the call on.
    void Stop(VoiceId id, float fadeOut = 0.0f);
    void StopOwner(const void* owner, float fadeOut = 0.0f);
    void StopGroup(int group, float fadeOut = 0.0f);
    void StopAll(float fadeOut = 0.0f);
    // Removes voices this instant, without the ramp.
    void Kill(VoiceId id);
    void KillGroup(int group);

    float pitch(VoiceId id) const;  // 0 when the voice is gone
    void set_pitch(VoiceId id, float pitch);
    float volume(VoiceId id) const;
    void set_volume(VoiceId id, float volume);
    void set_loop(VoiceId id, bool loop);
    void set_position(VoiceId id, const Vec3& position);
    double time(VoiceId id) const;  // seconds into the clip; 0 when gone
    void set_time(VoiceId id, double seconds);

    void SetListener(const Vec3& position, const Vec3& right);

    // Mixes `frames` stereo frames into `out` (overwritten) and moves every voice on.
    void Render(float* out, int frames);
    // Moves every voice on by `frames` output frames without mixing them: delays run down,
    // fades and clips that end inside them end, loops wrap.
    void Skip(int64_t frames);

private:
    struct Voice {
        VoiceId id;
        VoiceSettings s;
        double position = 0.0;  // in source frames
        int64_t delayFrames = 0;
        float fadeGain = 1.0f;
        float fadeStep = 0.0f;  // per output frame, while stopping
        bool stopping = false;
        float lastLeft = -1.0f;  // gains of the previous block, to ramp changes (no zipper noise)
        float lastRight = -1.0f;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;
    void BeginStop(Voice& v, float fadeOut);
    void TargetGains(const Voice& v, float& left, float& right) const;
    // False once the voice has ended.
    bool RenderVoice(Voice& v, float* out, int frames);
    bool RenderStream(Voice& v, float* out, int frames, float gL, float dL, float gR, float dR);

    int sampleRate_;
    VoiceId nextId_ = 1;
    std::vector<Voice> voices_;
    std::vector<float> streamBlock_;
    Vec3 listenerPosition_{0};
    Vec3 listenerRight_{1, 0, 0};
};

}  // namespace arbook
