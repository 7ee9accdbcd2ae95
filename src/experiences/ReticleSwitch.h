#pragma once
// The two things page items do to the scene's gaze reticle. A scene without a reticle is allowed
// (a page may be shown before the reticle is loaded), so both are no-ops then.

#include "gaze/GazeReticle.h"

namespace arbook {

class ReticleSwitch {
public:
    static void Toggle(bool on) {
        if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(on);
    }
    // Lets the item under the gaze be filled again without the gaze leaving it.
    static void ClearPreviousInteraction() {
        if (GazeReticle* reticle = GazeReticle::instance()) reticle->previousGazeInteraction.reset();
    }
};

}  // namespace arbook
