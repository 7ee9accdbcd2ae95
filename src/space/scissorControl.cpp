/*
 * Starts a repeating tween when enabled; hiding and losing the page share one way to stop it.
 * After TargetLost, the swing starts again only at the next OnEnable.
 */
#include "space/scissorControl.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(scissorControl,
                          [](auto& t) { t.Method("TargetLost", &scissorControl::TargetLost); });

void scissorControl::OnEnable() {
    Tweens::RotateLocal(sceneObject(), Vec3(0, 0, SwingDegrees), SwingSeconds).SetLoopPingPong(-1);
}

void scissorControl::OnDisable() { TargetLost(); }

void scissorControl::TargetLost() {
    // Cancelled before the reset, since a tween still running would turn the object again.
    Tweens::Cancel(sceneObject());
    transform()->set_rotation(Quat::identity);
}

}  // namespace arbook
