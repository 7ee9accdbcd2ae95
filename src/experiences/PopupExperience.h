#pragma once
// A page of panels that swing open when selected; they stay open until the experience is turned
// off or the page is lost (a reset leaves them open).

#include <vector>

#include "platform/core/Object.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractivePopup;

class PopupExperience : public PageExperience {
public:
    // Every InteractivePopup below this object, inactive ones included, in scene order.
    std::vector<Ref<InteractivePopup>> interactivePopups;

    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;
};

}  // namespace arbook
