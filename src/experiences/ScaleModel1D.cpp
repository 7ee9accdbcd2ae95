/*
 * Collapses the object along one axis and tweens it back to the scale stored by Awake, so Awake
 * has to run before ScaleIn uses that target.
 */
#include "experiences/ScaleModel1D.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

namespace {
[[maybe_unused]] const bool kAxisRegistered = TypeRegistry::RegisterEnum<ScaleModel1D::Axis>(
    "ScaleModel1D.Axis",
    {{"x", ScaleModel1D::Axis::x}, {"y", ScaleModel1D::Axis::y}, {"z", ScaleModel1D::Axis::z}});
}  // namespace

ARBOOK_REGISTER_COMPONENT(ScaleModel1D, [](auto& t) {
    t.Field("tweenDuration", &ScaleModel1D::tweenDuration);
    t.Field("axis", &ScaleModel1D::axis);
    t.Field("tweenType", &ScaleModel1D::tweenType);
    t.Method("ScaleIn", &ScaleModel1D::ScaleIn);
    t.Method("ZeroOutModel", &ScaleModel1D::ZeroOutModel);
});

void ScaleModel1D::Awake() { scale = transform()->localScale(); }

void ScaleModel1D::ScaleIn() {
    // The id is 0 until the first ScaleIn, so that call has nothing to cancel.
    if (scaleTween != 0 && Tweens::IsTweening(scaleTween)) Tweens::Cancel(scaleTween);
    ZeroOutModel();
    sceneObject()->SetActive(true);
    scaleTween = Tweens::Scale(sceneObject(), scale, tweenDuration).SetEase(tweenType).id();
}

// Changes just the chosen component and keeps the current value of the other two: with axis y, a
// scale of (2, 3, 4) becomes (2, 0, 4).
void ScaleModel1D::ZeroOutModel() {
    Vec3 s = transform()->localScale();
    s[static_cast<int>(axis)] = 0.0f;
    transform()->set_localScale(s);
}

}  // namespace arbook
