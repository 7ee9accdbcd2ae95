#pragma once
// A page of flat videos: each InteractiveVideo plays its clip (or its timeline) when the gaze
// selects it, one at a time; while one plays the page's VR and 360-video portals cannot be chosen.

#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveVideo;

class VideoExperience : public PageExperience {
public:
    // Every InteractiveVideo below this object, inactive ones included, in scene order.
    std::vector<Ref<InteractiveVideo>> videoArray;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TurnOffCurrentVideo();
    // Shows or hides every item's outline, and makes the page's portals (InteractiveVideo360,
    // InteractiveVR, InteractiveVRLab, through their registered Enable and Disable) gaze
    // targets or not.
    void ManageVideoParticles(bool particleState);
};

}  // namespace arbook
