/*
 * Ray test and world bounds for an oriented box. The world ray is carried into the box's local
 * frame and clipped against three pairs of parallel faces; the last face plane entered gives the
 * distance and the normal, which is then turned back to world space. Collider::Raycast applies the
 * distance limit and fills in the collider.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>
#include <limits>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(BoxCollider, [](auto& t) {
    t.template Base<Collider>();
    t.Property("center", &BoxCollider::center, &BoxCollider::set_center);
    t.Property("size", &BoxCollider::size, &BoxCollider::set_size);
});

Bounds BoxCollider::bounds() const {
    return Bounds(center_, glm::abs(size_)).Transformed(transform()->localToWorldMatrix());
}

bool BoxCollider::IntersectRay(const Ray& ray, RaycastHit& hit) const {
    const Mat4 toLocal = transform()->worldToLocalMatrix();
    // The local direction is not renormalised, so the ray parameter stays a world distance.
    const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1)) - center_;
    const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0));
    const Vec3 half = glm::abs(size_) * 0.5f;

    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int nearAxis = -1;
    float nearSign = 0;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: dividing would give huge or NaN parameters, so the
        // origin alone decides.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half[i] || o[i] > half[i]) return false;
            continue;
        }
        // With half 0.5, origin -3 and direction 1 on this axis, t1 is 2.5 and t2 is 3.5, entering
        // through the negative face.
        float t1 = (-half[i] - o[i]) / d[i];
        float t2 = (half[i] - o[i]) / d[i];
        float sign = -1;  // entering through the negative face
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tNear) {
            tNear = t1;
            nearAxis = i;
            nearSign = sign;
        }
        tFar = std::min(tFar, t2);
        if (tNear > tFar) return false;
    }
    // Starting inside (or past the box): the original engine reports no hit.
    if (nearAxis < 0 || tNear < 0) return false;

    Vec3 localNormal{0};
    localNormal[nearAxis] = nearSign;
    // The transposed inverse keeps the normal perpendicular to its face under uneven scale.
    const glm::mat3 normalMatrix = glm::transpose(glm::mat3(toLocal));
    hit.distance = tNear;
    hit.point = ray.GetPoint(tNear);
    hit.normal = Vectors::Normalized(normalMatrix * localNormal);
    return true;
}

}  // namespace arbook
