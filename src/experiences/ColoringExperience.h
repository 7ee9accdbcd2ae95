#pragma once
// The experience of a coloring page: one InteractiveColoringPage item that captures the child's
// coloring and grows a model wearing it.

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveColoringPage;

class ColoringExperience : public PageExperience {
public:
    // The first such item on this object or below it, inactive ones included.
    Ref<InteractiveColoringPage> coloringPage;

    void Awake() override;
    void Start() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    // Off and on again: the item shows its outline and can be selected anew.
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    void FindPage();
};

}  // namespace arbook
