/*
 * Scales the turn by the frame's time, so the speed holds at different frame rates: 30 over 0.02
 * seconds is 0.6 degrees.
 */
#include "space/ObjectRotation.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ObjectRotation, [](auto& t) {
    t.Field("planetSpeedRotation", &ObjectRotation::planetSpeedRotation);
});

void ObjectRotation::LateUpdate() {
    transform()->Rotate(Vec3(0, -1, 0) * Time::deltaTime() * planetSpeedRotation);
}

}  // namespace arbook
