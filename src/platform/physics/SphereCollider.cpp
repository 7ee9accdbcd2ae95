/*
 * Ray test for a sphere, done wholly in world space: the centre and radius are transformed first,
 * and the ray then meets the sphere where a quadratic in the distance is zero.
 */
#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    t.template Base<Collider>();
    t.Property("center", &SphereCollider::center, &SphereCollider::set_center);
    t.Property("radius", &SphereCollider::radius, &SphereCollider::set_radius);
});

Vec3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center_); }

float SphereCollider::worldRadius() const {
    Vec3 s = glm::abs(transform()->lossyScale());
    // Radius 0.5 under scale (1, -3, 2) gives 1.5.
    return std::abs(radius_) * std::max(s.x, std::max(s.y, s.z));
}

Bounds SphereCollider::bounds() const { return Bounds(worldCenter(), Vec3(2 * worldRadius())); }

bool SphereCollider::IntersectRay(const Ray& ray, RaycastHit& hit) const {
    const Vec3 c = worldCenter();
    const float r = worldRadius();
    const Vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false;  // starts inside
    // The quadratic has no leading factor because the direction is unit length. Starting 5 before
    // the centre of a sphere of radius 1, b is -5, cc 24 and disc 1, so t is 4.
    const float disc = b * b - cc;
    if (disc < 0) return false;
    const float t = -b - std::sqrt(disc);
    if (t < 0) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = Vectors::Normalized(hit.point - c);
    return true;
}

}  // namespace arbook
