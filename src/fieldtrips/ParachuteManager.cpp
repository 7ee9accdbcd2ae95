/*
 * Runs a trip whose length is set by its timeline: Flow waits for the entry fade, shows the back
 * button and hands over to Experience, which plays the timeline and loads the book once it is no
 * longer playing. Stopping the player is therefore the signal to leave, and Back relies on it.
 * SwapModels and ExitScene are registered by name for the scene to call.
 */
#include "fieldtrips/ParachuteManager.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/timeline/TimelinePlayer.h"
#include "shell/ScreenFade.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ParachuteManager, [](auto& t) {
    t.Field("arScene", &ParachuteManager::arScene);
    t.Field("interior", &ParachuteManager::interior);
    t.Field("exterior", &ParachuteManager::exterior);
    t.Field("director", &ParachuteManager::director);
    t.Method("SwapModels", &ParachuteManager::SwapModels);
    t.Method("ExitScene", &ParachuteManager::ExitScene);
    t.Method("UsedBackButton", &ParachuteManager::UsedBackButton);
    t.Check([](const ParachuteManager& p, std::vector<std::string>& problems) {
        if (!p.director)
            problems.push_back("director is not set: the descent has no timeline, so it ends at once");
        if (!p.interior || !p.exterior)
            problems.push_back("interior and exterior must both be set for SwapModels");
        if (p.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void ParachuteManager::Start() { StartRoutine(this, Flow()); }

Routine ParachuteManager::Flow() {
    co_await Seconds{FieldTripExit::EntryFadeSeconds()};
    Ref<ParachuteManager> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    co_await Experience();
}

Routine ParachuteManager::Experience() {
    if (TimelinePlayer* player = director.get()) {
        player->Play();
        // The director is tested again at each check, because it may go away while the routine
        // waits.
        co_await While{[this] { return director && director->isPlaying(); }};
    } else {
        Log::Warning(FieldTripExit::Describe(*this) + ": director is not set, so the descent ends at once");
    }
    FieldTripExit::DeactivateAnchor();
    FieldTripExit::StopAllAudioIfPresent(0);
    FieldTripExit::BackToMonoThenLoad(arScene);
}

void ParachuteManager::Back() {
    FieldTripExit::StopAllAudioIfPresent(FieldTripExit::kAudioFadeOut);
    // Loads nothing itself: the stop ends the wait in Experience, which then silences the sound
    // and returns to the book.
    if (TimelinePlayer* player = director.get()) player->Stop();
}

void ParachuteManager::SwapModels() {
    Ref<ParachuteManager> self(this);
    // The models change in the fade's callback, out of the child's sight, and the same callback
    // then brings the picture back. Either model may be missing without holding up the other.
    FieldTripExit::FadeOutThen([self] {
        if (!self) return;
        if (SceneObject* inside = self->interior.get()) inside->SetActive(false);
        if (SceneObject* outside = self->exterior.get()) outside->SetActive(true);
        if (ScreenFade* fade = ScreenFade::Instance()) fade->FadeIn();
    });
}

void ParachuteManager::ExitScene() {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    FieldTripExit::HideBackButton();
    FieldTripExit::DeactivateAnchor();
    // The flag is set by UsedBackButton, which must have been called before this point to keep the
    // trip from being recorded.
    if (!backBtnTriggered) FieldTripExit::RecordCompletion();
    FieldTripExit::BackToMonoThenLoad(arScene);
}

}  // namespace arbook
