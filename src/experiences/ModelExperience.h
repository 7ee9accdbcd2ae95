#pragma once
// A page of 3D models, each behind a gaze item with an outline; at most one model plays at a time.

#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveModel;

class ModelExperience : public PageExperience {
public:
    // Every InteractiveModel below this object, inactive ones included, in scene order.
    std::vector<Ref<InteractiveModel>> modelArray;

    void Awake() override;
    void Start() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TurnOffCurrentModel();
    // Shows or hides the outline of every item.
    void ManageModelParticles(bool particleState);
};

}  // namespace arbook
