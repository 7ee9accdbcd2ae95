#pragma once
// A page of sounds, each behind a gaze item with an outline; at most one plays at a time.

#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveAudio;

class AudioExperience : public PageExperience {
public:
    // Every InteractiveAudio below this object, inactive ones included, in scene order.
    std::vector<Ref<InteractiveAudio>> audioArray;

    void Awake() override;
    void Start() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TurnOffCurrentAudio();
    // Shows or hides the outline of every item.
    void ManageAudioParticles(bool particleState);
};

}  // namespace arbook
