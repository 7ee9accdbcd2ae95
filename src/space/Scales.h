#pragma once
// A repeating pulse: the object grows on all axes by `speed_` a second until its X scale is
// `scaleMax_` above where it started, then snaps back to its starting scale.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class Scales : public Component {
public:
    float speed_ = 2.0f;
    float scaleMax_ = 3.0f;
    Vec3 prevScale{1};    // working state: the starting scale
    float MaxScaleX = 0;  // working state

    void Start() override;
    void Update() override;
};

}  // namespace arbook
