/*
 * Starts the trip's sounds and back button in one routine, and ends the trip in one of two ways.
 * The end of the drive leads to Restart, which reloads the active scene or loads arScene,
 * depending on the sign of timeAfterVO; the back button leads to arScene. Each way out does its
 * loading in the callback of a fade-out.
 */
#include "fieldtrips/MarsRoverControl.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MarsRoverControl, [](auto& t) {
    t.Field("arScene", &MarsRoverControl::arScene);
    t.Field("timeBeforeVO", &MarsRoverControl::timeBeforeVO);
    t.Field("timeAfterVO", &MarsRoverControl::timeAfterVO);
    t.Method("OnComplete", &MarsRoverControl::OnComplete);
    t.Check([](const MarsRoverControl& c, std::vector<std::string>& problems) {
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void MarsRoverControl::Start() { StartRoutine(this, Flow()); }

Routine MarsRoverControl::Flow() {
    Ref<MarsRoverControl> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    AudioManager::Play("Space");
    co_await Seconds{timeBeforeVO};
    AudioManager::Play("13_Mars_Des");
}

void MarsRoverControl::Back() {
    const bool library = AudioManager::IsPresent();
    if (library) AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    // Copied so that the callback, which runs after the fade, needs nothing from this component.
    std::string scene = arScene;
    FieldTripExit::FadeOutThen([library, scene] {
        if (library) AudioManager::StopAll(0);
        FieldTripExit::DeactivateAnchor();
        FieldTripExit::BackToMonoThenLoad(scene);
    });
}

void MarsRoverControl::OnComplete() { StartRoutine(this, Restart()); }

Routine MarsRoverControl::Restart() {
    // Zero counts as a restart, with no pause before the fade; -1 goes to the book without
    // waiting.
    if (timeAfterVO < 0) {
        // Back to the book: asking for the restart's fade as well would have its reload, which
        // completes after this load, take the child straight back to Mars.
        std::string scene = arScene;
        FieldTripExit::FadeOutThen([scene] { FieldTripExit::Load(scene); });
        co_return;
    }
    co_await Seconds{timeAfterVO};
    FieldTripExit::FadeOutThen([] {
        // The active scene is looked up once the fade is over, and without one nothing is loaded.
        if (Scene* active = SceneManager::GetActiveScene()) SceneManager::LoadScene(active->name());
    });
}

}  // namespace arbook
