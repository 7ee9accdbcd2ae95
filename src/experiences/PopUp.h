#pragma once
// A panel that falls open from upright each time it is enabled, settling with a spring; disabling
// it puts it back upright at once.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class PopUp : public Component {
public:
    static constexpr float kUprightAngle = 90.0f;
    static constexpr float kOpenAngle = 15.0f;

    float rotateTime = 2.0f;
    // The world rotation when the component was last enabled.
    Quaternion _startRotation = Quat::identity;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace arbook
