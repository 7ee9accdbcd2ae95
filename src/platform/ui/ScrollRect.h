#pragma once
// A scroll view: its `content` slides inside its `viewport` (which clips it, with a RectMask2D) as a
// finger drags anywhere on the view, or the mouse wheel turns over it. A flicked list glides on and
// slows to a stop (`inertia`), as a phone's lists do. The content never leaves a
// gap: it stays between the viewport's edges, and one shorter than the viewport sits at its top
// (left). A drag that starts on a button scrolls instead of pressing it once it passes the event
// system's drag threshold.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/EventHandlers.h"

namespace arbook {

class RectTransform;

class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // the view's own rectangle when unset
    bool horizontal = false;
    bool vertical = true;
    float scrollSensitivity = 40;  // content units a wheel notch moves
    bool inertia = true;
    float decelerationRate = 0.135f;  // of the glide's speed left after a second

    // 1 shows the content's top, 0 its bottom (0 left, 1 right across); 1 (0) when it all fits.
    float verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float v);
    float horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float v);
    // Slides the content by `units` of the viewport (y up: a positive y shows what is below).
    void ScrollBy(Vec2 units);
    // Scrolls the least that shows `child` (a descendant of the content) whole.
    void ScrollIntoView(const RectTransform& child);

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;
    void LateUpdate() override;
    // The glide's speed, in content units a second.
    Vec2 velocity() const { return velocity_; }

private:
    RectTransform* View() const;
    // Content and viewport bounds in the viewport's own space.
    bool Bounds(Vec2& contentMin, Vec2& contentMax, Vec2& viewMin, Vec2& viewMax);
    // Moves the content by `d` (viewport units) on the axes that scroll, then back inside.
    void Move(Vec2 d);
    // Puts the content back inside; the correction it made.
    Vec2 Clamp();
    bool PointerInView(const PointerEventData& e, Vec2& local) const;
    bool dragging_ = false;
    Vec2 pointerStart_{0};
    Vec2 contentStart_{0};
    Vec2 velocity_{0};
    Vec2 previous_{0};
};

}  // namespace arbook
