/*
 * Looks for the main camera from the frame after creation, again on each late update until there
 * is one, then turns the object to look along with it.
 */
#include "space/LookAtCamera.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LookAtCamera, [](auto&) {});

void LookAtCamera::Awake() { camFrame_ = Time::frameCount() + 1; }

void LookAtCamera::LateUpdate() {
    if (!cam && Time::frameCount() >= camFrame_) {
        Camera* main = Camera::main();
        cam = main ? main->transform() : nullptr;
    }
    Transform* c = cam.get();
    if (!c) return;
    Transform* self = transform();
    self->LookAt(self->position() + c->forward(), c->up());
    const Vec3 own = self->eulerAngles();
    self->set_eulerAngles(Vec3(own.x, c->eulerAngles().y, own.z));
    const Vec3 local = self->localEulerAngles();
    // Comes last, since the two turns above can bring roll back in.
    self->set_localEulerAngles(Vec3(local.x, local.y, 0));
}

}  // namespace arbook
