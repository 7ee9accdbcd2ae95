/*
 * Keeps a value inside a range and mirrors it in the anchors of the fill and handle rectangles. A
 * press or drag becomes a fraction of the area's length, then a value, and ends in Set(), as the
 * property setters also do. Set() is the one place that clamps, stores, redraws and notifies.
 * Range setters redraw once more, because the same value can lie elsewhere in a new range.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RectTransformUtility.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(SliderDirection, {{"LeftToRight", SliderDirection::LeftToRight},
                                       {"RightToLeft", SliderDirection::RightToLeft},
                                       {"BottomToTop", SliderDirection::BottomToTop},
                                       {"TopToBottom", SliderDirection::TopToBottom}});

ARBOOK_REGISTER_COMPONENT(Slider, [](auto& t) {
    t.template Base<Selectable>();
    t.Field("fillRect", &Slider::fillRect);
    t.Field("handleRect", &Slider::handleRect);
    t.Field("direction", &Slider::direction);
    // These go through the setters, so value is clamped to the range in force when it is set: 5
    // set while the maximum is still 1 is stored as 1.
    t.Property("minValue", &Slider::minValue, &Slider::set_minValue);
    t.Property("maxValue", &Slider::maxValue, &Slider::set_maxValue);
    t.Property("wholeNumbers", &Slider::wholeNumbers, &Slider::set_wholeNumbers);
    t.Property("value", &Slider::value, &Slider::set_value);
    t.Field("onValueChanged", &Slider::onValueChanged);
});

// Index into a Vec2: 0 is x, 1 is y.
int Slider::axis() const {
    return direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
}
bool Slider::reversed() const {
    return direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
}

float Slider::Clamped(float v) const {
    // The bounds are ordered first, so a range with minValue above maxValue still clamps: 12 in a
    // range from 10 to 0 gives 10.
    v = Mathf::Clamp(v, std::min(min_, max_), std::max(min_, max_));
    return whole_ ? std::nearbyint(v) : v;  // halves go to the even number, as the engine rounds
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    // Compared after clamping, so dragging on past an end raises no further events.
    if (v == value_) return;
    value_ = v;
    // The value is stored and shown before listeners run, so a listener that reads the slider sees
    // the new state.
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

// Can raise onValueChanged: with a value of 0 and a maximum of 10, a new minimum of 2 moves the
// value to 2.
void Slider::set_minValue(float v) {
    min_ = v;
    Set(value_, true);
    // Set() returns early when the value stays the same, yet its place moves: 5 in 0 to 10 is at
    // 0.5, in 4 to 10 at about 0.17.
    UpdateVisuals();
}
void Slider::set_maxValue(float v) {
    max_ = v;
    Set(value_, true);
    UpdateVisuals();
}
void Slider::set_wholeNumbers(bool v) {
    whole_ = v;
    Set(value_, true);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // An empty range has no fraction, and dividing by its length of zero must be avoided.
    if (max_ == min_) return 0;
    return Mathf::InverseLerp(min_, max_, value_);
}

// For a range of 10 to 20, 0.25 gives 12.5, which Set() then rounds to 12 if whole numbers are on.
void Slider::set_normalizedValue(float v) { set_value(min_ + (max_ - min_) * Mathf::Clamp01(v)); }

void Slider::UpdateVisuals() {
    const int a = axis();
    const float n = normalizedValue();
    if (fillRect) {
        // The other axis keeps 0 to 1 and so spans the parent. At n = 0.25 the fill covers 0 to
        // 0.25, or 0.75 to 1 when reversed.
        Vec2 lo(0), hi(1);
        if (reversed())
            lo[a] = 1 - n;
        else
            hi[a] = n;
        fillRect->set_anchorMin(lo);
        fillRect->set_anchorMax(hi);
    }
    if (handleRect) {
        Vec2 lo(0), hi(1);
        // Both anchors meet at one point on the axis, so the handle moves without stretching.
        lo[a] = hi[a] = reversed() ? 1 - n : n;
        handleRect->set_anchorMin(lo);
        handleRect->set_anchorMax(hi);
    }
}

void Slider::UpdateDrag(const PointerEventData& e) {
    // The area the value runs across: the handle's or the fill's parent, else the slider.
    RectTransform* area = handleRect ? handleRect->parentRect() : nullptr;
    if (!area && fillRect) area = fillRect->parentRect();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    Canvas* canvas = sceneObject()->GetComponentInParent<Canvas>(true);
    Vec2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            area, e.position, canvas ? canvas->eventCamera() : nullptr, local))
        return;
    const Rect r = area->rect();
    const int a = axis();
    // An area without length cannot give a fraction; the value stays as it is.
    if (r.size()[a] <= 0) return;
    // With an area starting at -100 and 200 long, a local position of 50 gives 150 / 200 = 0.75,
    // or 0.25 when reversed.
    const float t = Mathf::Clamp01((local[a] - r.position()[a]) / r.size()[a]);
    set_normalizedValue(reversed() ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (e.button == InputButton::Left && IsInteractable() && isActiveAndEnabled()) UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) {
    if (e.button == InputButton::Left && IsInteractable() && isActiveAndEnabled()) UpdateDrag(e);
}

// The value should follow the finger from the first movement. TouchInputModule sets the flag to
// true on each press before it calls this, so it has to be cleared every time.
void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

// A value equal to the default never passes the check in Set(), so the anchors are placed here
// once.
void Slider::Start() { UpdateVisuals(); }

}  // namespace arbook
