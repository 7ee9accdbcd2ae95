#pragma once
// A page experience that leads into the 360 video scene. Its portals (InteractiveVideo360) are
// gaze targets while it is on; a clicked portal hands its video's address and the sphere's yaw
// to that scene and plays the same transition as a VR portal: the vortex, the fade-out, in mixed
// mode the headset warning, then the load of `Scene360`. With `GoStraightToVR` the portals are
// clicked as soon as the experience is turned on.
//
// Once a transition has begun, a second one is refused: another portal's click (or a second turn
// on with GoStraightToVR) must not play the effect again and load the scene twice.

#include <string>
#include <vector>

#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveVideo360;

class VideoExperience360 : public PageExperience {
public:
    std::vector<Ref<InteractiveVideo360>> interactiveVideo360;
    // The yaw of the last clicked portal.
    float CorrectiveRotation = 0;
    std::string Scene360 = "360Video";
    bool GoStraightToVR = false;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override { TurnOnExperienceBehavior(); }
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void PlayVideo(const std::string& videoPath);
};

}  // namespace arbook
