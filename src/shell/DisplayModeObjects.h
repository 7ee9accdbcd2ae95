#pragma once
// Shows one set of a scene's objects when the phone sits in a headset and another when it is held
// in the hand (the phone screen and mixed mode), so that a menu can offer a touch screen to the
// hand and a gaze screen to the headset. Decided once, when the scene starts.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class DisplayModeObjects final : public Component {
public:
    std::vector<Ref<SceneObject>> handObjects;
    std::vector<Ref<SceneObject>> headsetObjects;

    // Headset mode: stereo and not mixed.
    static bool InHeadset();

    void Awake() override;
};

}  // namespace arbook
