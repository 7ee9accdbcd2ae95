#pragma once
// The Earth trip's driver: after the entry fade it shows the back button, waits `timeBeforeVO`,
// plays the timeline on its own object and, `timeAfterVO` seconds after it ends, returns to the
// book; a negative `timeAfterVO` keeps the child there until the back button is used.
// ExitScene records the trip as done unless the back button was used.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class TimelinePlayer;

class EarthVR : public Component {
public:
    std::string arScene = "AR_Main";
    float timeBeforeVO = 0;
    std::string ambiance;
    float timeAfterVO = 0;
    Ref<TimelinePlayer> director;
    bool backBtnTriggered = false;

    void Start() override;

    void PlayAmbiance();
    void ExitScene();
    void BackButtonUsed() { backBtnTriggered = true; }

private:
    Routine Flow();
    void Back();
    bool leaving_ = false;
};

}  // namespace arbook
