#pragma once
// Grows its scene object in (or out) along one, two or three axes; its operations are invoked by
// events bound in scene data.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace arbook {

class ScaleModel2D : public Component {
public:
    enum class Axis { X = 0, Y = 1, Z = 2, XZ = 3, XY = 4, YZ = 5, XYZ = 6 };

    Axis axis = Axis::X;
    float tweenDuration = 0.0f;
    Ease tweenType = Ease::Linear;
    // The authored local scale, taken when the component is created.
    Vec3 scale{1.0f};

    // Whether `axis` names the component `index` (0 x, 1 y, 2 z) of a scale.
    static bool Names(Axis axis, int index);

    void Awake() override;
    void ScaleIn();
    void ScaleInIdentity();
    // Tweens the named axes to 0 with ease-in-back from where they are, without zeroing first.
    void ScaleOut();
    // Tweens the axes named by `axis` to `target`; the others keep their current value.
    void Scale(Axis axis, Vec3 target, Ease type, bool zeroOut);
    void ZeroOutModel();
};

}  // namespace arbook
