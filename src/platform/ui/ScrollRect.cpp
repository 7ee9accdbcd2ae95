#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ScrollRect, [](auto& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("viewport", &ScrollRect::viewport);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
});

RectTransform* ScrollRect::View() const { return viewport ? viewport.get() : GetComponent<RectTransform>(); }

bool ScrollRect::Bounds(Vec2& contentMin, Vec2& contentMax, Vec2& viewMin, Vec2& viewMax) {
    RectTransform* view = View();
    if (!content || !view) return false;
    // Sizes come from the layout: a list that just grew must be measured as it will be drawn.
    if (Canvas* c = GetComponentInParent<Canvas>()) c->rootCanvas()->UpdateLayout();
    const Rect r = view->rect();
    viewMin = Vec2(r.xMin(), r.yMin());
    viewMax = Vec2(r.xMax(), r.yMax());
    contentMin = Vec2(1e30f);
    contentMax = Vec2(-1e30f);
    for (const Vec3& c : content->GetWorldCorners()) {
        const Vec2 p(view->transform()->InverseTransformPoint(c));
        contentMin = glm::min(contentMin, p);
        contentMax = glm::max(contentMax, p);
    }
    return true;
}

void ScrollRect::Move(Vec2 d) {
    if (!content) return;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    // Viewport units to the content's parent's units (equal unless a scale sits between them).
    Transform* parent = content->transform()->parent();
    RectTransform* view = View();
    if (parent && view && parent != view->transform()) {
        const Vec3 a = parent->InverseTransformPoint(view->transform()->TransformPoint(Vec3(0)));
        const Vec3 b = parent->InverseTransformPoint(view->transform()->TransformPoint(Vec3(d, 0)));
        d = Vec2(b - a);
    }
    if (d != Vec2(0)) content->set_anchoredPosition(content->anchoredPosition() + d);
}

Vec2 ScrollRect::Clamp() {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return Vec2(0);
    Vec2 d(0);
    // Across: a narrow content sits at the left; a wide one covers the view.
    if (cMax.x - cMin.x <= vMax.x - vMin.x || cMin.x > vMin.x)
        d.x = vMin.x - cMin.x;
    else if (cMax.x < vMax.x)
        d.x = vMax.x - cMax.x;
    // Down: a short content sits at the top; a tall one covers the view.
    if (cMax.y - cMin.y <= vMax.y - vMin.y || cMax.y < vMax.y)
        d.y = vMax.y - cMax.y;
    else if (cMin.y > vMin.y)
        d.y = vMin.y - cMin.y;
    if (!horizontal) d.x = 0;
    if (!vertical) d.y = 0;
    if (std::abs(d.x) <= 1e-3f && std::abs(d.y) <= 1e-3f) return Vec2(0);
    Move(d);
    return d;
}

void ScrollRect::LateUpdate() {
    const float dt = Time::unscaledDeltaTime();
    if (content && dt > 0) {
        const Vec2 at = content->anchoredPosition();
        if (dragging_) {
            // The finger's speed, smoothed over the last few frames.
            if (inertia) velocity_ = glm::mix(velocity_, (at - previous_) / dt, std::min(1.0f, dt * 10));
        } else if (velocity_ != Vec2(0)) {
            velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
            if (glm::length(velocity_) < 1) velocity_ = Vec2(0);
            content->set_anchoredPosition(at + velocity_ * dt);
        }
    }
    // A glide stops at the content's end.
    const Vec2 d = Clamp();
    if (d.x != 0) velocity_.x = 0;
    if (d.y != 0) velocity_.y = 0;
    if (content) previous_ = content->anchoredPosition();
}

void ScrollRect::ScrollBy(Vec2 units) {
    velocity_ = Vec2(0);
    Move(units);
    Clamp();
}

void ScrollRect::ScrollIntoView(const RectTransform& child) {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return;
    Vec2 lo(1e30f), hi(-1e30f);
    for (const Vec3& c : child.GetWorldCorners()) {
        const Vec2 p(View()->transform()->InverseTransformPoint(c));
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Vec2 d(0);
    if (hi.y > vMax.y)
        d.y = vMax.y - hi.y;
    else if (lo.y < vMin.y)
        d.y = vMin.y - lo.y;
    if (lo.x < vMin.x)
        d.x = vMin.x - lo.x;
    else if (hi.x > vMax.x)
        d.x = vMax.x - hi.x;
    ScrollBy(d);
}

namespace {
float Normalized(float contentMin, float contentMax, float viewMin, float viewMax, bool fromTop) {
    const float hidden = (contentMax - contentMin) - (viewMax - viewMin);
    if (hidden <= 1e-3f) return fromTop ? 1.0f : 0.0f;
    // How far the content has slid past its first position, over all it can slide.
    const float slid = fromTop ? contentMax - viewMax : viewMin - contentMin;
    const float t = std::clamp(slid / hidden, 0.0f, 1.0f);
    return fromTop ? 1 - t : t;
}
}  // namespace

float ScrollRect::verticalNormalizedPosition() {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return 1;
    return Normalized(cMin.y, cMax.y, vMin.y, vMax.y, true);
}

void ScrollRect::set_verticalNormalizedPosition(float v) {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return;
    const float hidden = std::max(0.0f, (cMax.y - cMin.y) - (vMax.y - vMin.y));
    const float wantTop = vMax.y + (1 - std::clamp(v, 0.0f, 1.0f)) * hidden;
    const bool was = vertical;
    vertical = true;
    ScrollBy(Vec2(0, wantTop - cMax.y));
    vertical = was;
}

float ScrollRect::horizontalNormalizedPosition() {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return 0;
    return Normalized(cMin.x, cMax.x, vMin.x, vMax.x, false);
}

void ScrollRect::set_horizontalNormalizedPosition(float v) {
    Vec2 cMin, cMax, vMin, vMax;
    if (!Bounds(cMin, cMax, vMin, vMax)) return;
    const float hidden = std::max(0.0f, (cMax.x - cMin.x) - (vMax.x - vMin.x));
    const float wantLeft = vMin.x - std::clamp(v, 0.0f, 1.0f) * hidden;
    const bool was = horizontal;
    horizontal = true;
    ScrollBy(Vec2(wantLeft - cMin.x, 0));
    horizontal = was;
}

bool ScrollRect::PointerInView(const PointerEventData& e, Vec2& local) const {
    RectTransform* view = View();
    if (!view) return false;
    Canvas* c = GetComponentInParent<Canvas>();
    const Camera* cam = c ? c->eventCamera() : nullptr;
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e.position, cam, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!PointerInView(e, local)) return;
    // The drag counts from where the finger went down, so the threshold's first pixels move too.
    RectTransform* view = View();
    Canvas* c = GetComponentInParent<Canvas>();
    Vec2 pressLocal;
    if (RectTransformUtility::ScreenPointToLocalPointInRectangle(view, e.pressPosition,
                                                                 c ? c->eventCamera() : nullptr, pressLocal))
        local = pressLocal;
    pointerStart_ = local;
    contentStart_ = content->anchoredPosition();
    velocity_ = Vec2(0);
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!PointerInView(e, local)) return;
    // Back to where the drag began, then by the whole way the finger went.
    const Vec2 back = contentStart_ - content->anchoredPosition();
    content->set_anchoredPosition(content->anchoredPosition() + back);
    Move(local - pointerStart_);
    Clamp();
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button == InputButton::Left) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    Vec2 d = e.scrollDelta;
    // A wheel turned away from the reader (y up) shows what is above; a vertical-only view takes a
    // sideways wheel's turn as well, and a sideways-only view the other way round.
    if (vertical && !horizontal && std::abs(d.x) > std::abs(d.y)) d = Vec2(0, d.x);
    if (horizontal && !vertical && std::abs(d.y) > std::abs(d.x)) d = Vec2(d.y, 0);
    ScrollBy(Vec2(d.x, -d.y) * scrollSensitivity);
    e.Use();
}

}  // namespace arbook
