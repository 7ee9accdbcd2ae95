#pragma once
// The cave trip's driver: cave music and a dripping loop, the narration timeline, and the
// operations its signals call: the drips start, the stalactites grow one after another, and the
// exit, which records the trip as done unless the child left by the back button.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class CaveVRStalactite;
class TimelinePlayer;

class CaveVRExperience : public Component {
public:
    static constexpr float kMinStagger = 0.35f;
    static constexpr float kMaxStagger = 1.5f;

    // Every stalactite under this object, inactive ones included, in scene order.
    std::vector<Ref<CaveVRStalactite>> caveVRStalactites;
    Ref<TimelinePlayer> director;
    std::string arScene = "AR_Main";
    bool backBtnTriggered = false;

    void Awake() override;
    void Start() override;

    void StartDrip();
    // The stalactites start growing in order, each 0.35 to 1.5 seconds after the one before.
    void GrowStalactite();
    void ExitScene();
    void UsedBackButton(bool backButton);

private:
    Routine GrowInTurn();
    void Back();
};

}  // namespace arbook
