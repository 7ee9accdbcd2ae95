/*
 * Recomputes the rectangle's size from the ratio in Apply, which the setters, OnEnable and
 * LateUpdate all call. While the component is disabled or inactive the setters just store their
 * value, and OnEnable applies it later.
 */
#include "platform/ui/AspectRatioFitter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(AspectMode, {{"None", AspectMode::None},
                                  {"WidthControlsHeight", AspectMode::WidthControlsHeight},
                                  {"HeightControlsWidth", AspectMode::HeightControlsWidth},
                                  {"FitInParent", AspectMode::FitInParent},
                                  {"EnvelopeParent", AspectMode::EnvelopeParent}});

ARBOOK_REGISTER_COMPONENT(AspectRatioFitter, [](auto& t) {
    // Registered through the setters rather than as plain fields, because the setters clamp the
    // ratio and refit the rectangle.
    t.Property("aspectMode", &AspectRatioFitter::aspectMode, &AspectRatioFitter::set_aspectMode);
    t.Property("aspectRatio", &AspectRatioFitter::aspectRatio, &AspectRatioFitter::set_aspectRatio);
});

void AspectRatioFitter::set_aspectMode(AspectMode m) {
    mode_ = m;
    Apply();
}

// Keeps ratio_ within 0.001 to 1000, which lets Apply divide by it: 0 becomes 0.001 and 5000
// becomes 1000.
void AspectRatioFitter::set_aspectRatio(float r) {
    // A ratio of zero or less has no rectangle; the original engine clamps it the same way.
    ratio_ = r < 0.001f ? 0.001f : (r > 1000.0f ? 1000.0f : r);
    Apply();
}

void AspectRatioFitter::Apply() {
    if (!isActiveAndEnabled()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    switch (mode_) {
        case AspectMode::None:
            return;
        case AspectMode::WidthControlsHeight:
            // Axis 1 is the height: a width of 300 at ratio 1.5 gives 200.
            rt->SetSizeWithCurrentAnchors(1, rt->rect().width / ratio_);
            return;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(0, rt->rect().height * ratio_);
            return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            RectTransform* parent = rt->parentRect();
            if (!parent) return;
            const Vec2 parentSize = parent->rect().size();
            // With the anchors stretched over the whole parent, sizeDelta is the difference from
            // the parent's size, which is what `delta` holds below.
            rt->set_anchorMin(Vec2(0));
            rt->set_anchorMax(Vec2(1));
            rt->set_anchoredPosition(Vec2(0));
            Vec2 delta(0);
            // The parent is wider than the ratio: fitting keeps its height, enveloping its width.
            const bool parentWider = parentSize.y * ratio_ < parentSize.x;
            // Parent 200 by 100 with ratio 1 is wider. Fitting takes the else branch, delta.x =
            // 100 - 200 = -100, a 100 by 100 rectangle; enveloping sets delta.y = 200 - 100 = 100,
            // which makes it 200 by 200.
            if (parentWider != (mode_ == AspectMode::FitInParent))
                delta.y = parentSize.x / ratio_ - parentSize.y;
            else
                delta.x = parentSize.y * ratio_ - parentSize.x;
            rt->set_sizeDelta(delta);
            return;
        }
    }
}

}  // namespace arbook
