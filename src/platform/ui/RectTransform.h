#pragma once
// The layout rectangle of a UI element, beside its Transform. The rectangle is placed in its
// parent's rectangle by anchors (normalised points of the parent), a pivot (normalised point of
// its own), a size delta and an anchored position (the pivot's offset from the anchor point).
//
// The Transform's local x and y are the layout's output: changing anchors, pivot or sizes keeps
// the anchored positions of the element and its descendants, as the original engine does.

#include <array>
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace arbook {

class RectTransform final : public Component {
public:
    Vec2 anchorMin() const { return anchorMin_; }
    void set_anchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void set_anchorMax(Vec2 v);
    Vec2 pivot() const { return pivot_; }
    void set_pivot(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void set_sizeDelta(Vec2 v);
    // The pivot relative to the anchor reference point, in the parent's units.
    Vec2 anchoredPosition() const;
    void set_anchoredPosition(Vec2 v);
    // Sets the size along one axis (0 = x, 1 = y) whatever the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // In local coordinates: the pivot is the origin.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners() const;
    RectTransform* parentRect() const;

    void Awake() override;

    // Places the Transform from the layout (the element, then its descendants).
    void ApplyLayout();

private:
    friend class Canvas;
    void ChangeKeepingLayout(const std::function<void()>& change);
    Vec2 AnchorReference() const;
    Vec2 ParentSize() const;

    Vec2 anchorMin_{0.5f};
    Vec2 anchorMax_{0.5f};
    Vec2 pivot_{0.5f};
    Vec2 sizeDelta_{100, 100};
    Vec2 drivenSize_{0};  // a root canvas's size (screen-space canvases)
    bool sizeDriven_ = false;
    bool pendingAnchored_ = false;
};

}  // namespace arbook
