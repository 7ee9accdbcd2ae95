#pragma once
// Makes a UI canvas render with the scene's main camera, whichever rig provides it.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"

namespace arbook {

class CanvasCurrentCameraSelector : public Component {
public:
    // Empty: the canvas on this object.
    Ref<Canvas> canvas;

    void Awake() override;
    void Start() override;
};

}  // namespace arbook
