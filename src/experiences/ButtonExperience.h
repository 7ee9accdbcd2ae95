#pragma once
// A page of toggle buttons: at most one is "playing"; page content reads which.

#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveButton;

class ButtonExperience : public PageExperience {
public:
    // Every InteractiveButton below this object, inactive ones included, in scene order.
    std::vector<Ref<InteractiveButton>> buttonArray;

    void Awake() override;
    void Start() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    void TurnOffCurrentButton();
};

}  // namespace arbook
