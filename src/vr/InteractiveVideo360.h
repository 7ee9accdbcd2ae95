#pragma once
// A 360-video portal on a page: gazing at it until the reticle fills leads into the 360 video
// scene with the video at `videoPath` (an address), the sphere turned by `correctiveRotation`,
// through the VideoExperience360 it belongs to.

#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class VideoExperience360;

class InteractiveVideo360 : public InteractiveItem {
public:
    std::string videoPath;
    Ref<VideoExperience360> videoExperience;
    Ref<SceneObject> outline;
    Ref<SceneObject> icon;
    // Degrees of yaw the video sphere is turned by for this video.
    float correctiveRotation = 0;

    void Awake() override {}
    void HoveringBehavior() override;
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;

    void SetPageExperience(VideoExperience360* experience);
    // A gaze target or not: switches the item's box collider.
    void Enable();
    void Disable();
};

}  // namespace arbook
