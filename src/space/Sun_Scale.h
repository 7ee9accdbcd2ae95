#pragma once
// Keeps a sun's glow in proportion: before the first frame, the particle systems of its children
// "Glow", "Flares" and "Flares_big" have their start size multiplied by the sun's X scale, since
// particle sizes do not follow the transform's scale.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace arbook {

class Transform;

class Sun_Scale : public Component {
public:
    Vec3 cur_scale{1};  // working state
    Ref<Transform> glow, flares, flares_big;

    void Start() override;
};

}  // namespace arbook
