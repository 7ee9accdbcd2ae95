#pragma once
// Scrolls the main texture of its renderer's own material by `direction` × `speed` a second
// (flowing lava, drifting clouds).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace arbook {

class Renderer;

class ScrollUV : public Component {
public:
    Vec2 direction{1, 0};
    float speed = 1.0f;
    Ref<Renderer> _renderer;  // working state

    void Awake() override;
    void Update() override;
};

}  // namespace arbook
