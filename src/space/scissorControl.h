#pragma once
// Swings a prop (a pair of scissors on a craft page) back and forth while it is shown, and puts it
// straight again when it is hidden or its page is lost.

#include "platform/core/Component.h"

namespace arbook {

class scissorControl : public Component {
public:
    static constexpr float SwingDegrees = -25.0f;
    static constexpr float SwingSeconds = 1.0f;

    void OnEnable() override;
    void OnDisable() override;
    void TargetLost();
};

}  // namespace arbook
