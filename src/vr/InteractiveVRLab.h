#pragma once
// The lab's portal on a page: like InteractiveVR, and it hands its lab data asset to the lab scene.
// The field-trip module, built after this one, points `handToLab` at LabVRExperience.labVRData.

#include <functional>
#include <memory>
#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class InteractiveVRLab : public InteractiveItem {
public:
    // Which lab experiment to run (a LabVRData asset).
    std::shared_ptr<Object> labVRData;
    std::string vrScene;

    static inline std::function<void(std::shared_ptr<Object> labVRData)> handToLab;

    Ref<SceneObject> outline;

    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override {}
    void ClickedBehavior() override;
    void TargetLost() override { Disable(); }

    void SetPageExperience(PageExperience* experience) { pageExperience = experience; }
    void Enable();
    void Disable();
};

}  // namespace arbook
