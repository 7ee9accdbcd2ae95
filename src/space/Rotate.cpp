/*
 * Turns its object about y by elapsed time, not frame count.
 */
#include "space/Rotate.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Rotate, [](auto&) {});

void Rotate::Start() { angle = transform()->eulerAngles(); }

void Rotate::Update() {
    angle.y += DegreesPerSecond * Time::deltaTime();
    // Writes all three angles from the stored copy, so rotation set elsewhere after Start is lost.
    transform()->set_eulerAngles(angle);
}

}  // namespace arbook
