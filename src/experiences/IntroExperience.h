#pragma once
// The intro page experience: it only hides the page's content objects, when created and one frame
// after every target loss (so the intro timeline of the next found starts from hidden content).
// It never shows them itself.

#include "platform/routines/Routine.h"
#include "tracking/PageExperience.h"

namespace arbook {

class IntroExperience : public PageExperience {
public:
    void Awake() override;

    void TurnOnExperienceBehavior() override {}
    void TurnOffExperienceBehavior() override {}
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    void HideContent();
    Routine HideContentNextFrame();
};

}  // namespace arbook
