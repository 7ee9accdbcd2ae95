#pragma once
// A gaze item that switches its page experience on. It stays triggered once clicked, so the gaze
// cannot select it again.

#include "gaze/InteractiveItem.h"

namespace arbook {

class InteractiveExperienceTrigger : public InteractiveItem {
public:
    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;
};

}  // namespace arbook
