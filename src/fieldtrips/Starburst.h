#pragma once
// The starburst trip's driver: the back button, the space ambience, the timeline, the gaze
// reticle, and a dwarf star that pulses (out to `scaleTo` and back, `floatTime` seconds each way)
// until ExitScene, which lets the half under way finish.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"
#include "platform/tween/Easing.h"

namespace arbook {

class TimelinePlayer;

class Starburst : public Component {
public:
    std::string arScene = "AR_Main";
    Ref<TimelinePlayer> director;
    Ref<SceneObject> dwarf;
    Ease scaleType = Ease::InOutSine;
    float scaleTo = 1.2f;
    float floatTime = 1.0f;
    float originalScale = 1.0f;
    bool loopPulse = false;
    bool backBtnTriggered = false;

    void Start() override;

    void ExitScene();
    void PulseDwarf();
    void UsedBackButton();

private:
    Routine Pulse();
};

}  // namespace arbook
