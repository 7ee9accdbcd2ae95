#include "platform/physics/SphereCollider.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SphereCollider, [](auto& t) {
    t.template Base<Collider>();
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
});

Vec3 SphereCollider::worldCenter() const { return transform()->TransformPoint(center); }

float SphereCollider::worldRadius() const {
    Vec3 s = glm::abs(transform()->lossyScale());
    return std::abs(radius) * std::max(s.x, std::max(s.y, s.z));
}

Bounds SphereCollider::bounds() const { return Bounds(worldCenter(), Vec3(2 * worldRadius())); }

bool SphereCollider::IntersectRay(const Ray& ray, RaycastHit& hit) const {
    const Vec3 c = worldCenter();
    const float r = worldRadius();
    const Vec3 oc = ray.origin - c;
    const float b = glm::dot(oc, ray.direction);
    const float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0) return false;  // starts inside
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
