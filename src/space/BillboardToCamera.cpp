#include "space/BillboardToCamera.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(AxisRotatoin, {{"X", AxisRotatoin::X}, {"Y", AxisRotatoin::Y}, {"Z", AxisRotatoin::Z}});

ARBOOK_REGISTER_COMPONENT(BillboardToCamera, [](auto& t) {
    t.Field("axisRotation", &BillboardToCamera::axisRotation);
    t.Field("trackCompletely", &BillboardToCamera::trackCompletely);
});

void BillboardToCamera::Awake() {
    Camera* main = Camera::main();
    cameraTransform = main ? main->transform() : nullptr;
}

void BillboardToCamera::LateUpdate() {
    Transform* c = cameraTransform.get();
    if (!c) return;
    // Along the line from the camera through the object: looking at the bare difference of the
    // two positions would face the camera only from an object at the world's origin, and in AR,
    // where the camera is the origin, would look at itself.
    Transform* self = transform();
    const Vec3 p = self->position();
    self->LookAt(p + (p - c->position()), c->up());
}

}  // namespace arbook
