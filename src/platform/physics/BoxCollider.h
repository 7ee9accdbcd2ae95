#pragma once

#include "platform/physics/Collider.h"

namespace arbook {

class BoxCollider final : public Collider {
public:
    Vec3 center{0};  // local space
    Vec3 size{1};    // local space

    Bounds bounds() const override;

protected:
    bool IntersectRay(const Ray& ray, RaycastHit& hit) const override;
};

}  // namespace arbook
