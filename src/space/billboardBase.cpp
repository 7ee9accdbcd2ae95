/*
 * Start picks the target once and Update turns the object toward it each frame, so a later change
 * of main camera, or of its parent, is not picked up.
 */
#include "space/billboardBase.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(billboardBase, [](auto&) {});

void billboardBase::Start() {
    Camera* main = Camera::main();
    target = main ? main->transform()->parent() : nullptr;
    if (!target)
        Log::Warning("billboardBase on '" + TypeRegistry::DisplayName(*this) +
                     "': the main camera has no parent to face");
}

void billboardBase::Update() {
    // Without a target the object keeps its rotation.
    if (Transform* t = target.get()) transform()->LookAt(*t);
}

}  // namespace arbook
