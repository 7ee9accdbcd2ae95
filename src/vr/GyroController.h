#pragma once
// Turns its camera with the phone's gyroscope. The yaw the phone has when the scene starts is
// taken off, so the camera starts facing the world's forward direction whichever way the phone
// pointed. `correctiveRotation` turns the 360 video sphere; a controller with `noRotate` sets it
// to 180 for every later scene until a 360 video experience writes it again.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class GyroController : public Component {
public:
    float angleOffset = 0;
    static inline float correctiveRotation = 0;
    Ref<Transform> sphere;
    bool noRotate = false;

    // The camera rotation for a gyroscope attitude: Rx(90°) · attitude · Rz(180°).
    static Quaternion CameraRotation(const Quaternion& attitude);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    Routine Begin();
};

}  // namespace arbook
