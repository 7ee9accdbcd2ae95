#pragma once
// Keeps its object turned toward the main camera, upright.

#include "platform/core/Component.h"

namespace arbook {

class Transform;

class videoBillboard : public Component {
public:
    Ref<Transform> target;

    void Start() override;
    void Update() override;
};

}  // namespace arbook
