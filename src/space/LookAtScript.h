#pragma once
// Points its forward axis at the main camera every frame.

#include "platform/core/Component.h"

namespace arbook {

class LookAtScript : public Component {
public:
    void Update() override;
};

}  // namespace arbook
