/*
 * Turns its object toward the camera that was the main one at Start; a later change of main camera
 * is not followed.
 */
#include "vr/videoBillboard.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(videoBillboard, [](auto&) {});

void videoBillboard::Start() {
    if (Camera* camera = Camera::main()) target = camera->transform();
}

void videoBillboard::Update() {
    Transform* to = target.get();
    if (!to) return;
    const Vec3 toward = to->position() - transform()->position();
    // Closer than a millionth of a unit there is no usable direction, so the last rotation stays.
    if (glm::dot(toward, toward) < 1e-12f) return;
    transform()->set_rotation(Quat::LookRotation(toward, Vec3(0, 1, 0)));
}

}  // namespace arbook
