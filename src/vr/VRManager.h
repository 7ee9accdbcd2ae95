#pragma once
// The driver of a narrated VR scene built on one timeline: once the entry fade is over it plays
// the ambience and shows the back button, waits `timeBeforeVO`, plays the timeline, and leaves
// for `arScene` `timeAfterVO` seconds after the timeline ends (negative: only by the back button).
// A scene without a timeline player starts again after 10 seconds.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class TimelinePlayer;

class VRManager : public Component {
public:
    static constexpr float kAmbienceFadeOut = 0.5f;
    static constexpr float kReloadSeconds = 10.0f;

    std::string arScene = "AR_Main";
    float timeBeforeVO = 0;
    float timeAfterVO = 0;
    Ref<TimelinePlayer> director;

    void Start() override;

    // Leaves at once (for timeline signals and scene controls).
    void ExitScene();

private:
    Routine Begin();
    Routine Ending();
    void Back();
    // StereoVRHelper.BackToMono, then the AR scene.
    void ReturnToBook();
};

}  // namespace arbook
