/*
 * Spins an object by a step scaled with frame time; direction is not normalised, so (0, 2, 0) at
 * speed 2 turns 4 degrees a second.
 */
#include "space/Rotation.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Rotation, [](auto& t) {
    t.Field("speed", &Rotation::speed);
    t.Field("direction", &Rotation::direction);
});

void Rotation::Update() { transform()->Rotate(direction * speed * Time::deltaTime()); }

}  // namespace arbook
