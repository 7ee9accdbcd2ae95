#pragma once
// Spins its object by `rotations` full turns about one of its axes, for authored timeline events.

#include "platform/core/Component.h"
#include "platform/tween/Easing.h"

namespace arbook {

class SpinInTimeline : public Component {
public:
    enum class Axis { x = 0, y = 1, z = 2 };

    float rotations = 1;
    Axis axis = Axis::y;
    Ease tweenType = Ease::Linear;

    void Spin(float time);
};

}  // namespace arbook
