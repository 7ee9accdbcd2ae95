#pragma once

#include "platform/ui/LayoutGroup.h"

namespace arbook {

// Children in a column, top to bottom.
class VerticalLayoutGroup final : public LayoutGroup {
public:
    int axis() const override { return 1; }
};

}  // namespace arbook
