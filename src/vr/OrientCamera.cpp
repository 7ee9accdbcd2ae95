/*
 * Resets the object's local position to zero every LateUpdate, leaving its rotation untouched.
 */
#include "vr/OrientCamera.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(OrientCamera, [](auto&) {});

void OrientCamera::LateUpdate() { transform()->set_localPosition(Vec3(0)); }

}  // namespace arbook
