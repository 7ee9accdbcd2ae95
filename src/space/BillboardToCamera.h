#pragma once
// A billboard: its forward axis points away from the main camera, so a quad (which faces −Z)
// shows its face to the viewer, upright by the camera's up.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Transform;

enum class AxisRotatoin { X = 0, Y = 1, Z = 2 };

class BillboardToCamera : public Component {
public:
    // Authored with the books; the turn follows the camera whole whatever they say.
    AxisRotatoin axisRotation = AxisRotatoin::X;
    bool trackCompletely = false;
    Ref<Transform> cameraTransform;  // working state

    void Awake() override;
    void LateUpdate() override;
};

}  // namespace arbook
