#pragma once
// Turns its object about its own axes by `direction` × `speed` degrees a second.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class Rotation : public Component {
public:
    float speed = 2.0f;
    Vec3 direction{0, 1, 0};

    void Update() override;
};

}  // namespace arbook
