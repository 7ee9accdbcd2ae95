#pragma once
// Spins its object about its own vertical at `DegreesPerFrame` degrees a second (the name is the
// books'; the rate is per second) while it is enabled, from a routine on the shared scheduler.

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class PlanetRotation : public Component {
public:
    float DegreesPerFrame = 0;
    bool rotating = false;
    RoutineHandle rotationHandle;

    void OnEnable() override;
    // The spin ends at its next step.
    void OnDisable() override;

private:
    Routine Spin();
};

}  // namespace arbook
