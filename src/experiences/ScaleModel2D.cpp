/*
 * Tweens the object's local scale on a chosen set of axes. ScaleIn, ScaleInIdentity and ScaleOut
 * differ only in target, ease and whether they zero first; each hands over to Scale, which cancels
 * the running tween, sets the starting scale, activates the object and starts the new tween. The
 * scale stored by Awake is both the target of ScaleIn and the base that ZeroOutModel works from.
 */
#include "experiences/ScaleModel2D.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

namespace {
using A = ScaleModel2D::Axis;
[[maybe_unused]] const bool kAxisRegistered = TypeRegistry::RegisterEnum<A>(
    "ScaleModel2D.Axis",
    {{"X", A::X}, {"Y", A::Y}, {"Z", A::Z}, {"XZ", A::XZ}, {"XY", A::XY}, {"YZ", A::YZ}, {"XYZ", A::XYZ}});
}  // namespace

ARBOOK_REGISTER_COMPONENT(ScaleModel2D, [](auto& t) {
    t.Field("axis", &ScaleModel2D::axis);
    t.Field("tweenDuration", &ScaleModel2D::tweenDuration);
    t.Field("tweenType", &ScaleModel2D::tweenType);
    t.Method("ScaleIn", &ScaleModel2D::ScaleIn);
    t.Method("ScaleInIdentity", &ScaleModel2D::ScaleInIdentity);
    t.Method("ScaleOut", &ScaleModel2D::ScaleOut);
    // Content passes the target as three numbers.
    t.Method("Scale", [](ScaleModel2D& c, ScaleModel2D::Axis axis, float x, float y, float z, Ease type,
                         bool zeroOut) { c.Scale(axis, Vec3(x, y, z), type, zeroOut); });
    t.Method("ZeroOutModel", &ScaleModel2D::ZeroOutModel);
});

bool ScaleModel2D::Names(Axis axis, int index) {
    switch (axis) {
        case A::X:
            return index == 0;
        case A::Y:
            return index == 1;
        case A::Z:
            return index == 2;
        case A::XZ:
            return index == 0 || index == 2;
        case A::XY:
            return index == 0 || index == 1;
        case A::YZ:
            return index == 1 || index == 2;
        case A::XYZ:
            return true;
    }
    return false;
}

void ScaleModel2D::Awake() { scale = transform()->localScale(); }

void ScaleModel2D::ScaleIn() { Scale(axis, scale, tweenType, true); }

void ScaleModel2D::ScaleInIdentity() { Scale(axis, Vectors::one, tweenType, true); }

void ScaleModel2D::ScaleOut() { Scale(axis, Vectors::zero, Ease::InBack, false); }

void ScaleModel2D::Scale(Axis axis, Vec3 target, Ease type, bool zeroOut) {
    Tweens::Cancel(sceneObject());
    if (zeroOut) ZeroOutModel();
    sceneObject()->SetActive(true);
    // Read after the zeroing, so the unnamed axes hold the values ZeroOutModel has just put back.
    // With axis XZ and a stored scale of (2, 3, 4), ScaleInIdentity tweens from (0, 3, 0) to (1,
    // 3, 1).
    const Vec3 current = transform()->localScale();
    for (int i = 0; i < 3; ++i)
        if (!Names(axis, i)) target[i] = current[i];
    Tweens::Scale(sceneObject(), target, tweenDuration).SetEase(type);
}

void ScaleModel2D::ZeroOutModel() {
    Tweens::Cancel(sceneObject());
    // Built from the stored scale, not the current one, so an unnamed axis that an earlier tween
    // left changed returns to its authored size.
    Vec3 s = scale;
    for (int i = 0; i < 3; ++i)
        if (Names(axis, i)) s[i] = 0.0f;
    transform()->set_localScale(s);
}

}  // namespace arbook
