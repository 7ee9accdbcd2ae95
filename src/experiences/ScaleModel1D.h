#pragma once
// Grows its scene object in along one axis; ScaleIn is invoked by events bound in scene data.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace arbook {

class ScaleModel1D : public Component {
public:
    enum class Axis { x = 0, y = 1, z = 2 };

    float tweenDuration = 0.0f;
    Axis axis = Axis::x;
    Ease tweenType = Ease::Linear;
    // The authored local scale, taken when the component is created.
    Vec3 scale{1.0f};
    int scaleTween = 0;

    void Awake() override;
    // From zero on `axis` to `scale`; a grow-in still running is cancelled first.
    void ScaleIn();
    void ZeroOutModel();
};

}  // namespace arbook
