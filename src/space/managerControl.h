#pragma once
// Tells every experience control directly below it that its page was lost.

#include "platform/core/Component.h"

namespace arbook {

class managerControl : public Component {
public:
    // Lost on the ExperienceControl of each direct child, in child order.
    void TargetLost();
};

}  // namespace arbook
