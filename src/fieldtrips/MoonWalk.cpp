/*
 * Sets up the trip's back button, ambience and gaze reticle in one routine, then waits before
 * playing the description. The button is asked for before the wait, so the child need not sit
 * through it to leave. Back fades the sound and the screen, then loads arScene.
 */
#include "fieldtrips/MoonWalk.h"

#include "fieldtrips/FieldTripExit.h"
#include "gaze/GazeReticle.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MoonWalk, [](auto& t) {
    t.Field("arScene", &MoonWalk::arScene);
    t.Field("timeBeforeVO", &MoonWalk::timeBeforeVO);
    t.Check([](const MoonWalk& c, std::vector<std::string>& problems) {
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void MoonWalk::Start() { StartRoutine(this, Flow()); }

Routine MoonWalk::Flow() {
    Ref<MoonWalk> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    AudioManager::Play("Space");
    if (GazeReticle* reticle = GazeReticle::instance()) reticle->ToggleOnOff(true);
    co_await Seconds{timeBeforeVO};
    AudioManager::Play("4_Moon_Des");
}

void MoonWalk::Back() {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    // Copied so that the callback needs nothing from this component once the fade is over.
    std::string scene = arScene;
    FieldTripExit::FadeOutThen([scene] { FieldTripExit::Load(scene); });
}

}  // namespace arbook
