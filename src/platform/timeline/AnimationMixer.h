#pragma once
// The clip states of one animated object: play, cross-fade over a time, stop; each frame the
// states advance, fire their clips' events, and are written in start order, so a state fading
// in is blended over the one fading out.

#include <memory>
#include <string>
#include <vector>

#include "platform/timeline/ClipBinding.h"

namespace arbook {

class AnimationMixer {
public:
    // Events are invoked on `root`'s components by name.
    explicit AnimationMixer(SceneObject* root) : root_(root) {}

    void Play(const std::shared_ptr<AnimationClip>& clip);
    void CrossFade(const std::shared_ptr<AnimationClip>& clip, float fadeLength);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& clipName) const;
    // The clip heard last (the newest state), or null.
    const AnimationClip* current() const;

    void Advance(float dt);

private:
    struct State {
        ClipBinding binding;
        float elapsed = 0;
        float weight = 1;
        float target = 1;
        float fadeRate = 0;  // weight per second; 0: jumps
        bool finished = false;
    };
    void Start(const std::shared_ptr<AnimationClip>& clip, float weight, float fadeLength);
    void FireEvents(State& s, float from, float to);

    Ref<SceneObject> root_;
    std::vector<State> states_;
    unsigned version_ = 0;  // changes whenever states are started or dropped
};

}  // namespace arbook
