/*
 * Clips by climbing the parent chain: the searches find live masks above a transform, and the
 * tests compare points or rectangles with a mask's own RectTransform. A mask without a
 * RectTransform clips nothing, in either test.
 */
#include "platform/ui/RectMask2D.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RectMask2D, [](auto&) {});

RectMask2D* RectMask2D::Above(const Transform* t) {
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (auto* m = p->GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) return m;
    return nullptr;
}

bool RectMask2D::PointVisible(const Transform* t, Vec2 screenPoint, const Camera* cam) {
    // Each step restarts from the mask just found, so the walk goes outwards and the first mask
    // that misses the point settles the answer.
    for (RectMask2D* m = Above(t); m; m = Above(m->transform()))
        if (auto* rt = m->rectTransform();
            rt && !RectTransformUtility::RectangleContainsScreenPoint(rt, screenPoint, cam))
            return false;
    return true;
}

RectTransform* RectMask2D::rectTransform() const { return GetComponent<RectTransform>(); }

std::array<Vec3, 4> RectMask2D::WorldCorners() const {
    auto* rt = rectTransform();
    return rt ? rt->GetWorldCorners() : std::array<Vec3, 4>{};
}

bool RectMask2D::Overlaps(const std::array<Vec3, 4>& worldCorners) const {
    auto* rt = rectTransform();
    if (!rt) return true;
    const Rect r = rt->rect();
    // Starting inverted lets the first corner set both bounds. The comparisons below are strict,
    // so a rectangle that only touches the mask's edge does not overlap it.
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec3& c : worldCorners) {
        const Vec2 p(transform()->InverseTransformPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return hi.x > r.xMin() && lo.x < r.xMax() && hi.y > r.yMin() && lo.y < r.yMax();
}

}  // namespace arbook
