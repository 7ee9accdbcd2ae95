/*
 * Turns its object toward the main camera on each update, and leaves it as it is without one.
 */
#include "space/LookAtScript.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LookAtScript, [](auto&) {});

void LookAtScript::Update() {
    if (Camera* main = Camera::main()) transform()->LookAt(main->transform()->position());
}

}  // namespace arbook
