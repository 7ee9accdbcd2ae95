/*
 * Turns a screen point into a ray, meets it with the rectangle's plane, and takes the hit into the
 * rectangle's local space for the containment test. Each step builds on the one before, so a
 * failed plane hit fails the later ones too, and the output argument is then left unwritten.
 */
#include "platform/ui/RectTransformUtility.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, Vec2 p) {
    if (cam) return cam->ScreenPointToRay(Vec3(p, 0));
    // The ray starts at z = -100, so a rectangle facing it at z = 0 is hit at t = 100, while one
    // nearer than -100 counts as behind.
    return Ray(Vec3(p, -100), Vec3(0, 0, 1));
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vec2 p,
                                                              const Camera* cam, Vec3& world) {
    if (!rect) return false;
    const Ray ray = ScreenPointToRay(cam, p);
    const Vec3 normal = rect->transform()->rotation() * Vec3(0, 0, -1);
    const Vec3 origin = rect->transform()->position();
    const float denom = glm::dot(normal, ray.direction);
    // A ray almost parallel to the plane would make the division below blow up.
    if (std::abs(denom) < 1e-7f) return false;
    // The normal's sign cancels out here, so a rectangle is hit from its back as well as its
    // front.
    const float t = glm::dot(origin - ray.origin, normal) / denom;
    if (t < 0) return false;
    world = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vec2 p,
                                                              const Camera* cam, Vec2& local) {
    Vec3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, p, cam, world)) return false;
    local = Vec2(rect->transform()->InverseTransformPoint(world));
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vec2 p,
                                                        const Camera* cam) {
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, p, cam, local)) return false;
    // Inclusive on every edge, so adjoining elements leave no gap.
    const Rect r = rect->rect();
    return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vec2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, const Vec3& world) {
    if (!cam) return Vec2(world);
    return Vec2(cam->WorldToScreenPoint(world));
}

}  // namespace arbook
