#pragma once
// Turns its object about the world vertical at 100 degrees a second, from the Euler angles it had
// before its first frame.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class Rotate : public Component {
public:
    static constexpr float DegreesPerSecond = 100.0f;

    Vec3 angle{0};  // working state: the world Euler angles being set

    void Start() override;
    void Update() override;
};

}  // namespace arbook
