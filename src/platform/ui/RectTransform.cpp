/*
 * Derives a rectangle from anchors, pivot and size delta, and keeps the element's place in the
 * Transform's local position rather than in a field of its own. The anchored position is therefore
 * computed on reading, as the local position minus a reference point that depends on the parent's
 * rectangle. Anything that alters a rectangle has to go through ChangeKeepingLayout, or the
 * anchored positions below it would drift.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RectTransform, [](auto& t) {
    t.Property("anchorMin", &RectTransform::anchorMin, &RectTransform::set_anchorMin);
    t.Property("anchorMax", &RectTransform::anchorMax, &RectTransform::set_anchorMax);
    t.Property("pivot", &RectTransform::pivot, &RectTransform::set_pivot);
    t.Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::set_sizeDelta);
    t.Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::set_anchoredPosition);
});

RectTransform* RectTransform::parentRect() const {
    SceneObject* p = sceneObject()->parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ParentSize() const {
    if (auto* p = parentRect()) return p->rect().size();
    return Vec2(0);
}

Rect RectTransform::rect() const {
    // With a parent 200 wide, anchors 0.25 and 0.75 and a size delta of 20, the width is 200 * 0.5
    // + 20 = 120; a pivot of 0.5 then puts the left edge at -60. A driven size ignores anchors and
    // size delta.
    const Vec2 size = sizeDriven_ ? drivenSize_ : ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vec2 RectTransform::AnchorReference() const {
    auto* p = parentRect();
    if (!p) return Vec2(0);
    const Rect pr = p->rect();
    // The pivot picks the point between the two anchors. Anchors 0 and 1 with pivot 0.5 give 0.5,
    // the middle of the parent.
    const Vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return pr.position() + pr.size() * anchor;
}

Vec2 RectTransform::anchoredPosition() const {
    return Vec2(transform()->localPosition()) - AnchorReference();
}

void RectTransform::set_anchoredPosition(Vec2 v) {
    // Set before the element has a parent (content being read): placed once it is awake.
    pendingAnchored_ = !parentRect() && !awoken();
    // Without a parent rectangle the reference is zero, so the local position holds the raw
    // anchored value, which Awake reads back.
    const Vec2 p = AnchorReference() + v;
    const Vec3 lp = transform()->localPosition();
    transform()->set_localPosition(Vec3(p.x, p.y, lp.z));
}

void RectTransform::ChangeKeepingLayout(const std::function<void()>& change) {
    // The element's and its descendants' anchored positions survive a change of rectangles.
    std::vector<std::pair<RectTransform*, Vec2>> kept;
    // Positions are read before the change because they are worked out from the rectangles that
    // the change alters.
    sceneObject()->Visit([&](SceneObject& o) {
        // An element without a parent rectangle is placed by its Transform (or its canvas) alone.
        if (auto* rt = o.GetComponent<RectTransform>(); rt && rt->parentRect())
            kept.emplace_back(rt, rt->anchoredPosition());
    });
    change();
    for (auto& [rt, ap] : kept) rt->set_anchoredPosition(ap);
}

void RectTransform::set_anchorMin(Vec2 v) {
    ChangeKeepingLayout([&] { anchorMin_ = v; });
}
void RectTransform::set_anchorMax(Vec2 v) {
    ChangeKeepingLayout([&] { anchorMax_ = v; });
}
void RectTransform::set_pivot(Vec2 v) {
    ChangeKeepingLayout([&] { pivot_ = v; });
}
void RectTransform::set_sizeDelta(Vec2 v) {
    ChangeKeepingLayout([&] { sizeDelta_ = v; });
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    Vec2 d = sizeDelta_;
    // Solves rect() for the size delta: for a size of 300 in a parent 200 wide with anchors 0 and
    // 1, the delta is 300 - 200 = 100.
    d[axis] = size - ParentSize()[axis] * (anchorMax_[axis] - anchorMin_[axis]);
    set_sizeDelta(d);
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform* t = transform();
    return {t->TransformPoint(Vec3(r.xMin(), r.yMin(), 0)), t->TransformPoint(Vec3(r.xMin(), r.yMax(), 0)),
            t->TransformPoint(Vec3(r.xMax(), r.yMax(), 0)), t->TransformPoint(Vec3(r.xMax(), r.yMin(), 0))};
}

void RectTransform::Awake() {
    if (pendingAnchored_) set_anchoredPosition(Vec2(transform()->localPosition()));
}

void RectTransform::ApplyLayout() {
    ChangeKeepingLayout([] {});
}

}  // namespace arbook
