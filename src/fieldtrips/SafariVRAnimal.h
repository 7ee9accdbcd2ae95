#pragma once
// An animal of the safari, beside its gaze target (a ReticleInteraction). Gazed at, it calls,
// the guide says a line, and it plays its clips in order before going back to idle. One animal
// performs at a time: another one gazed at meanwhile takes over, and this one fades back to idle.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Animation;
class AnimationClip;
class ReticleInteraction;

class SafariVRAnimal : public Component {
public:
    static constexpr float kCrossFade = 0.5f;
    static constexpr float kAudioFadeOut = 0.5f;

    // The animal now performing; none once it is gone.
    static inline Ref<SafariVRAnimal> currentSafariVRAnimal;
    Ref<ReticleInteraction> reticleInteraction;
    float animalAudioDelay = 0.5f;
    std::string animalAudio;
    float guideAudioDelay = 0.5f;
    std::string guideAudio;
    Ref<Animation> animalAnimation;
    std::shared_ptr<AnimationClip> idleAnimationClip;
    std::vector<std::shared_ptr<AnimationClip>> activeAnimationClips;

    void Awake() override;

    // The gaze click.
    void Trigger();
    // Interrupted by another animal: back to idle, its sounds faded out.
    void FadeOut();

private:
    Routine Sounds();
    Routine Performance();
    void CrossFadeTo(const std::shared_ptr<AnimationClip>& clip);
    RoutineHandle sounds_;
    RoutineHandle performance_;
};

}  // namespace arbook
