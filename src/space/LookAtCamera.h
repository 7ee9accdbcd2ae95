#pragma once
// Faces the way the main camera looks, turning only about the vertical (a label or a tree that
// stands upright while the view moves round it). The camera is taken one frame after creation,
// once the scene's cameras are in place.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Transform;

class LookAtCamera : public Component {
public:
    Ref<Transform> cam;  // working state

    void Awake() override;
    void LateUpdate() override;

private:
    long camFrame_ = 0;
};

}  // namespace arbook
