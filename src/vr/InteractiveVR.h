#pragma once
// A portal on a page: gazing at it until the reticle fills turns the page's experiences off and
// leads into its VR scene through the VRExperience it belongs to. Single-use within a visit.

#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class VRExperience;

class InteractiveVR : public InteractiveItem {
public:
    std::string vrScene;
    Ref<SceneObject> outline;
    Ref<SceneObject> icon;

    void Awake() override;
    void HoveringBehavior() override {}
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
    void TargetLost() override { Disable(); }

    void SetPageExperience(PageExperience* experience) { pageExperience = experience; }
    // A gaze target or not: switches the item's box collider.
    void Enable();
    void Disable();
};

}  // namespace arbook
