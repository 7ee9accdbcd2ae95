/*
 * A box given by a local centre and full edge lengths, whose setters both call ShapeChanged so
 * that the world may keep its bounds between queries, as keepsBounds promises.
 */
#pragma once

#include "platform/physics/Collider.h"

namespace arbook {

class BoxCollider final : public Collider {
public:
    // Local space.
    const Vec3& center() const { return center_; }
    void set_center(const Vec3& c) {
        center_ = c;
        ShapeChanged();
    }
    const Vec3& size() const { return size_; }
    void set_size(const Vec3& s) {
        size_ = s;
        ShapeChanged();
    }

    Bounds bounds() const override;
    bool keepsBounds() const override { return true; }

protected:
    bool IntersectRay(const Ray& ray, RaycastHit& hit) const override;

private:
    Vec3 center_{0};
    Vec3 size_{1};
};

}  // namespace arbook
