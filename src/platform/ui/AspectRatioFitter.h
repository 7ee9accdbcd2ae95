#pragma once
// Keeps its rectangle at a width-to-height ratio: one side follows the other, or the rectangle
// fits inside (or covers) its parent. Applied whenever a value changes and every frame, so it
// follows a parent that resizes.

#include "platform/core/Component.h"

namespace arbook {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

class AspectRatioFitter final : public Component {
public:
    AspectMode aspectMode() const { return mode_; }
    void set_aspectMode(AspectMode m);
    float aspectRatio() const { return ratio_; }
    void set_aspectRatio(float r);

    void Apply();
    void OnEnable() override { Apply(); }
    void LateUpdate() override { Apply(); }

private:
    AspectMode mode_ = AspectMode::None;
    float ratio_ = 1;
};

}  // namespace arbook
