/*
 * Runs the cave visit from its opening sounds to the load of the book's scene. Awake gathers the
 * stalactites, and Start begins the sounds, offers the back button and plays the timeline, whose
 * signals reach the other operations through the names registered here. There are two ways out:
 * Back fades the screen first and records nothing, while ExitScene leaves without that fade and
 * may record completion. Both stop the timeline and load arScene.
 */
#include "fieldtrips/CaveVRExperience.h"

#include "fieldtrips/CaveVRStalactite.h"
#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CaveVRExperience, [](auto& t) {
    t.Field("director", &CaveVRExperience::director);
    t.Field("arScene", &CaveVRExperience::arScene);
    t.Method("StartDrip", &CaveVRExperience::StartDrip);
    t.Method("GrowStalactite", &CaveVRExperience::GrowStalactite);
    t.Method("ExitScene", &CaveVRExperience::ExitScene);
    t.Method("UsedBackButton", &CaveVRExperience::UsedBackButton);
    t.Check([](const CaveVRExperience& c, std::vector<std::string>& problems) {
        if (!c.director) problems.push_back("director is not set: the cave has no narration to play");
        if (c.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
        if (c.sceneObject() && c.GetComponentsInChildren<CaveVRStalactite>(true).empty())
            problems.push_back("caveVRStalactites: there is no CaveVRStalactite under this object");
    });
});

void CaveVRExperience::Awake() {
    // Rebuilt from the hierarchy, so entries already in the list are dropped.
    caveVRStalactites.clear();
    for (CaveVRStalactite* s : GetComponentsInChildren<CaveVRStalactite>(true))
        caveVRStalactites.emplace_back(s);
    if (caveVRStalactites.empty())
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": caveVRStalactites is empty, no stalactite under it grows");
}

void CaveVRExperience::Start() {
    AudioManager::Play("CaveMusic");
    AudioManager::Play("DripLoop");
    // The button keeps this action and may outlive the component, so it holds a Ref that tests
    // false once the component is gone, not a bare pointer.
    Ref<CaveVRExperience> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    if (TimelinePlayer* player = director.get())
        player->Play();
    else
        Log::Warning(FieldTripExit::Describe(*this) + ": director is not set, so no narration plays");
}

void CaveVRExperience::StartDrip() {
    for (auto& s : caveVRStalactites)
        if (s) s->StartDrip();
}

void CaveVRExperience::GrowStalactite() { RoutineScheduler::Instance().Run(GrowInTurn(), this); }

Routine CaveVRExperience::GrowInTurn() {
    // Indexed, with the size and the entry read again after the wait, because a stalactite may be
    // gone by then. The wait comes before the first one too: with three, the last starts 1.05 to
    // 4.5 seconds after the call. Nothing waits for a growth to finish, so growths overlap.
    for (size_t i = 0; i < caveVRStalactites.size(); ++i) {
        co_await Seconds{Random::Range(kMinStagger, kMaxStagger)};
        if (CaveVRStalactite* s = caveVRStalactites[i].get()) s->GrowStalactite();
    }
}

// Sound and narration stop at once, while the scene stays loaded until the fade ends. The timeline
// is stopped again after the fade, in case it was started meanwhile.
void CaveVRExperience::Back() {
    FieldTripExit::StopAllAudioIfPresent(FieldTripExit::kAudioFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    Ref<CaveVRExperience> self(this);
    FieldTripExit::FadeOutThen([self] {
        if (!self) return;
        if (TimelinePlayer* player = self->director.get()) player->Stop();
        FieldTripExit::DeactivateAnchor();
        FieldTripExit::BackToMonoThenLoad(self->arScene);
    });
}

void CaveVRExperience::ExitScene() {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    FieldTripExit::HideBackButton();
    FieldTripExit::DeactivateAnchor();
    // Depends on UsedBackButton having been called before ExitScene; a later call comes too late
    // to hold back the record.
    if (!backBtnTriggered) FieldTripExit::RecordCompletion();
    FieldTripExit::BackToMonoThenLoad(arScene);
}

// Passing false lets ExitScene record completion again.
void CaveVRExperience::UsedBackButton(bool backButton) { backBtnTriggered = backButton; }

}  // namespace arbook
