#pragma once
// The page experience that leads into the lab: like VRExperience, with lab portals that hand the
// chosen experiment to the lab scene, which is always loaded by name.

#include <string>
#include <vector>

#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveVRLab;

class VRExperienceLab : public PageExperience {
public:
    std::string vrScene;
    std::vector<Ref<InteractiveVRLab>> interactiveVRLab;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TransitionToVR();
};

}  // namespace arbook
