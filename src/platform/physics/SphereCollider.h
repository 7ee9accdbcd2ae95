#pragma once

#include "platform/physics/Collider.h"

namespace arbook {

// Stays a sphere under any scale: the radius grows with the largest scale axis.
class SphereCollider final : public Collider {
public:
    Vec3 center{0};  // local space
    float radius = 0.5f;

    Vec3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;

protected:
    bool IntersectRay(const Ray& ray, RaycastHit& hit) const override;
};

}  // namespace arbook
