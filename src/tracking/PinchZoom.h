#pragma once
// Two fingers spreading or pinching zoom the device camera: the change in their distance, in
// pixels, times CameraZoomSpeed, within the camera's zoom steps. One finger, or three, do nothing.

#include "platform/core/Component.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace arbook {

class PinchZoom : public Component {
public:
    float CameraZoomSpeed = 0.05f;
    float CurrentCameraZoom = 0;
    Touch touchZero;
    Touch touchOne;
    Vec2 touchZeroPrevPos{0};
    Vec2 touchOnePrevPos{0};
    float prevTouchDeltaMag = 0;
    float touchDeltaMag = 0;
    float deltaMagnitudediff = 0;

    void Update() override;
};

}  // namespace arbook
