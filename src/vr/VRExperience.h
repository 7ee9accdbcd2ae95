#pragma once
// A page experience that leads into a VR scene. Its portals (InteractiveVR) are gaze targets while
// it is on; a clicked portal names the scene, and the transition plays the vortex, fades out (in
// mixed mode shows the headset warning first) and loads the scene. A page without portals goes
// into VR as soon as its experiences are turned on. Tracking-found is ignored meanwhile.

#include <string>
#include <vector>

#include "platform/routines/Routine.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveVR;

class VRExperience : public PageExperience {
public:
    std::string vrScene;
    std::vector<Ref<InteractiveVR>> interactiveVR;
    bool sceneAddressable = false;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TransitionToVR();

private:
    void LoadVRScene();
};

}  // namespace arbook
