#pragma once
// The picture frames of a VR scene (InteractiveVideoVR360) that lead into the 360 video scene.
// A clicked frame hands its clip and the sphere's yaw to that scene, and the scene's own particle
// effect carries the child there; no headset warning on this path, since the child is in the
// headset already. As on a page, a second transition is refused while one is under way.

#include <memory>
#include <string>
#include <vector>

#include "platform/media/video/VideoClip.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveVideoVR360;

class VideoExperienceVR360 : public PageExperience {
public:
    std::vector<Ref<InteractiveVideoVR360>> interactiveVideo360;
    // The yaw of the last clicked frame.
    float CorrectiveRotation = 0;
    std::string Scene360 = "360Video";

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override { TurnOnExperienceBehavior(); }
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void PlayVideo(std::shared_ptr<VideoClip> videoClip);
};

}  // namespace arbook
