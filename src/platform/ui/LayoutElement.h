#pragma once
// What an element asks of the layout group that places it: its minimum, preferred and flexible
// sizes (a negative value asks nothing, so the element's current size counts), or to be left out.

#include "platform/core/Component.h"

namespace arbook {

class LayoutElement final : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;
};

}  // namespace arbook
