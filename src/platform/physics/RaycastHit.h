#pragma once

#include "platform/core/Math.h"

namespace arbook {

class Collider;
class Transform;

struct RaycastHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
    Collider* collider = nullptr;  // valid during the call that produced the hit
    int triangleIndex = -1;        // mesh colliders only
    Vec3 barycentricCoordinate{0};

    Transform* transform() const;
};

}  // namespace arbook
