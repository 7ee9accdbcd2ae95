#include "vr/GyroController.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Input.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(GyroController, [](auto& t) {
    t.Field("sphere", &GyroController::sphere);
    t.Field("noRotate", &GyroController::noRotate);
});

Quaternion GyroController::CameraRotation(const Quaternion& attitude) {
    return Quat::Euler(90, 0, 0) * attitude * Quat::Euler(0, 0, 180);
}

void GyroController::Awake() {
    if (noRotate) correctiveRotation = 180;
    // Restarting the sensor drops whatever drift it gathered before this scene.
    Input::gyro().enabled = false;
    Input::gyro().enabled = true;
}

void GyroController::Start() { StartRoutine(this, Begin()); }

Routine GyroController::Begin() {
    co_await NextFrame{};
    Transform* self = transform();
    self->set_localRotation(CameraRotation(Input::gyro().attitude));
    // The heading only: a phone tilted up or down at start must not count its tilt as a turn.
    const Vec3 heading = Vectors::ProjectOnPlane(self->forward(), Vectors::up);
    angleOffset =
        glm::dot(heading, heading) > 1e-8f ? Vectors::SignedAngle(Vectors::forward, heading, Vectors::up) : 0;
    if (Transform* s = sphere.get()) s->set_rotation(Quat::Euler(0, correctiveRotation, 0));
}

void GyroController::Update() {
    Transform* self = transform();
    self->set_localRotation(CameraRotation(Input::gyro().attitude));
    const Vec3 e = self->localEulerAngles();
    self->set_localEulerAngles(Vec3(e.x, e.y - angleOffset, e.z));
}

}  // namespace arbook
