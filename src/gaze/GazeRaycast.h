#pragma once
// Casts the gaze ray from the viewing camera straight ahead each frame and tells the reticle
// what it hovers. A hover begins on the second consecutive frame on the same item, so a glance
// across an item does not start its fill.

#include "gaze/GazeReticle.h"
#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/LayerMask.h"

namespace arbook {

class GazeRaycast : public Component {
public:
    Ref<Transform> cameraTransform;
    LayerMask layerMasks;
    Ref<GazeReticle> reticle;
    bool debug = false;
    Ref<SceneObject> debugSphere;
    float dist = 10.0f;
    bool isHovering = false;
    GazeRef currentObject;
    GazeRef lastObject;

    void Update() override;

private:
    void PlaceDebugSphere(float distance, const Color& color);
};

}  // namespace arbook
