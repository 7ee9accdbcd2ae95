#pragma once
// A page with one planet that grows in with a slight overshoot and turns about its own axis,
// one turn every `dayLength` seconds, while the page is found.

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"
#include "tracking/PageExperience.h"

namespace arbook {

class Transform;

class PlanetExperience : public PageExperience {
public:
    Ref<Transform> planet;
    float dayLength = 0;      // seconds a turn
    float tweenDuration = 1;  // seconds of the grow-in

    // Starts a spin routine (each call adds one) and grows the planet in.
    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override;
    void ResetExperienceBehavior() override;
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

private:
    Routine Spin();
    // Once per component: the planet or its day length is unusable.
    bool Usable();
    bool warned_ = false;
};

}  // namespace arbook
