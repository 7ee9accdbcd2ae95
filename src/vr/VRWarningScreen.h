#pragma once
// The headset warning shown before a VR scene in mixed mode: a four-frame animation, each frame a
// pair of pictures (one per eye), played twice over 12 seconds; `finished` is set at its end and
// the last frame stays showing.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class VRWarningScreen : public Component {
public:
    static constexpr int kFrames = 4;
    static constexpr int kSteps = 8;

    std::vector<Ref<SceneObject>> LeftImages;
    std::vector<Ref<SceneObject>> RightImages;
    bool finished = false;

    // Clears `finished` and runs the countdown on this component.
    void StartCountdown();
    // The countdown itself.
    Routine LoadVRScene();

private:
    void ShowFrame(int frame, bool on);
};

}  // namespace arbook
