#pragma once
// Faces the main camera's rig (the camera's parent) every frame.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Transform;

class billboardBase : public Component {
public:
    Ref<Transform> target;  // working state

    void Start() override;
    void Update() override;
};

}  // namespace arbook
