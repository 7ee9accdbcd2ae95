#pragma once
// Stretches its scene object up out of the page: it starts flat and lowered by half its height,
// and ScaleIn (invoked by events bound in scene data) raises the height and the position together.

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class StretchIn : public Component {
public:
    float timeToScaleIn = 0.0f;
    // The authored local Y scale, taken before the first frame.
    float scalingFactor = 0.0f;

    void Start() override;
    // Runs on the shared routine scheduler.
    void ScaleIn();

private:
    Routine Stretch();
};

}  // namespace arbook
