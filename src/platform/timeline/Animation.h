#pragma once
// The legacy animation component: a default clip, more clips by name, play, play by name,
// cross-fade by name over a time, stop. Clip events invoke operations of this object's
// components by name. Disabling it stops its clips (the pose stays).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/timeline/AnimationMixer.h"

namespace arbook {

class Animation : public Component {
public:
    std::shared_ptr<AnimationClip> clip;                // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;  // by name; the default one need not be here
    bool playAutomatically = true;

    bool Play();  // the default clip; false without one
    bool Play(const std::string& name);
    void CrossFade(const std::string& name, float fadeLength = 0.3f);
    void Stop();
    bool isPlaying() const;
    bool IsPlaying(const std::string& name) const;
    std::shared_ptr<AnimationClip> GetClip(const std::string& name) const;

    void OnEnable() override;
    void OnDisable() override;
    void Advance(float dt);

private:
    AnimationMixer& Mixer();
    std::unique_ptr<AnimationMixer> mixer_;
};

}  // namespace arbook
