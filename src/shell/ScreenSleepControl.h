#pragma once

#include "platform/core/Component.h"

namespace arbook {

// Keeps the screen from sleeping while the app runs.
class ScreenSleepControl : public Component {
public:
    void Start() override;
};

}  // namespace arbook
