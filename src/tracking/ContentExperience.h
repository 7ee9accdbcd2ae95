#pragma once
// The plainest page experience: its content objects (`models`) are shown while it is on and
// hidden when it is turned off, reset or its page is lost, with authored calls on turning on and
// on loss. Lets a book author a page in JSON alone, as the demo book does.

#include "platform/content/AuthoredEvent.h"
#include "tracking/PageExperience.h"

namespace arbook {

class ContentExperience : public PageExperience {
public:
    AuthoredEvent onTurnedOn;
    AuthoredEvent onTargetLost;

    // Collects the content objects when none are authored, and hides them.
    void Awake() override;

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override { Show(false); }
    void ResetExperienceBehavior() override { Show(false); }
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    void Show(bool on);
    bool shown_ = false;
};

}  // namespace arbook
