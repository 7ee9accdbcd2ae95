#pragma once

#include "platform/ui/LayoutGroup.h"

namespace arbook {

// Children in a row, left to right.
class HorizontalLayoutGroup final : public LayoutGroup {
public:
    int axis() const override { return 0; }
};

}  // namespace arbook
