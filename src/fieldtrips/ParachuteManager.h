#pragma once
// The descent trip's driver: once the entry fade is over it shows the back button and plays the
// timeline; when the timeline stops (at its end, by ExitScene or by the back button) the trip
// returns to the book. SwapModels, for the timeline, swaps the capsule's inside for its outside
// behind a fade; ExitScene records the trip as done unless the back button was used.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class TimelinePlayer;

class ParachuteManager : public Component {
public:
    std::string arScene = "AR_Main";
    Ref<SceneObject> interior;
    Ref<SceneObject> exterior;
    Ref<TimelinePlayer> director;
    bool backBtnTriggered = false;

    void Start() override;

    void SwapModels();
    void ExitScene();
    void UsedBackButton() { backBtnTriggered = true; }

private:
    Routine Flow();
    Routine Experience();
    void Back();
};

}  // namespace arbook
