#include "experiences/PopUp.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PopUp, [](auto& t) { t.Field("rotateTime", &PopUp::rotateTime); });

void PopUp::OnEnable() {
    _startRotation = transform()->rotation();
    // The Y and Z angles are taken once: read back at every step, they would drift where the
    // swing passes the upright pose (X at 90 degrees, where Y and Z are one turn).
    const Vec3 start = transform()->localEulerAngles();
    Transform* panel = transform();
    Tweens::Value(sceneObject(), kUprightAngle, kOpenAngle, rotateTime)
        .SetEase(Ease::OutElastic)
        .OnUpdate([panel, y = start.y, z = start.z](float x) { panel->set_localEulerAngles(Vec3(x, y, z)); });
}

void PopUp::OnDisable() {
    transform()->set_rotation(_startRotation);
    Tweens::Cancel(sceneObject());
}

}  // namespace arbook
