#pragma once
// A black quad just beyond the camera's near plane, covering the view, drawn with the opacity of
// its fade factor; hidden when nearly clear or nearly opaque. Nothing in the app changes the
// factor from 0, so the mask is never drawn unless content sets it.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"

namespace arbook {

class BlackMaskBehaviour : public Component {
public:
    float mFadeFactor = 0;  // 0..1
    Ref<Camera> cam;

    // Bounds of the factor between which the mask is drawn (both excluded).
    static constexpr float kHiddenBelow = 0.02f;
    static constexpr float kHiddenAbove = 0.98f;

    void Start() override;
    void Update() override;
    void SetFadeFactor(float tf);
};

}  // namespace arbook
