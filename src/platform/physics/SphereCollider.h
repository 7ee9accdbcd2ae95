#pragma once

#include "platform/physics/Collider.h"

namespace arbook {

// Stays a sphere under any scale: the radius grows with the largest scale axis.
class SphereCollider final : public Collider {
public:
    const Vec3& center() const { return center_; }  // local space
    void set_center(const Vec3& c) {
        center_ = c;
        ShapeChanged();
    }
    float radius() const { return radius_; }
    void set_radius(float r) {
        radius_ = r;
        ShapeChanged();
    }

    Vec3 worldCenter() const;
    float worldRadius() const;
    Bounds bounds() const override;
    bool keepsBounds() const override { return true; }

protected:
    bool IntersectRay(const Ray& ray, RaycastHit& hit) const override;

private:
    Vec3 center_{0};
    float radius_ = 0.5f;
};

}  // namespace arbook
