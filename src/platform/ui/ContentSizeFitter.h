#pragma once
// Sizes its element to what its layout group needs (the group's minimum or preferred size along
// each axis), so a list grows with its entries.

#include "platform/core/Component.h"

namespace arbook {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

class ContentSizeFitter final : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;
};

}  // namespace arbook
