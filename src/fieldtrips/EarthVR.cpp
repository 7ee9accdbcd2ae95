#include "fieldtrips/EarthVR.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/timeline/TimelinePlayer.h"
#include "shell/ScreenFade.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(EarthVR, [](auto& t) {
    t.Field("arScene", &EarthVR::arScene);
    t.Field("timeBeforeVO", &EarthVR::timeBeforeVO);
    t.Field("ambiance", &EarthVR::ambiance);
    t.Field("timeAfterVO", &EarthVR::timeAfterVO);
    t.Method("PlayAmbiance", &EarthVR::PlayAmbiance);
    t.Method("ExitScene", &EarthVR::ExitScene);
    t.Method("BackButtonUsed", &EarthVR::BackButtonUsed);
    t.Check([](const EarthVR& e, std::vector<std::string>& problems) {
        if (e.sceneObject() && !e.GetComponent<TimelinePlayer>())
            problems.push_back(
                "director: there is no TimelinePlayer beside it, so the trip has nothing to play");
        if (e.arScene.empty()) problems.push_back("arScene is empty: there is no book to go back to");
    });
});

void EarthVR::Start() { StartRoutine(this, Flow()); }

Routine EarthVR::Flow() {
    director = GetComponent<TimelinePlayer>();
    if (!director) Log::Warning(FieldTripExit::Describe(*this) + ": director: no TimelinePlayer beside it");
    co_await Seconds{FieldTripExit::EntryFadeSeconds()};
    Ref<EarthVR> self(this);
    FieldTripExit::ShowBackButton(*this, [self] {
        if (self) self->Back();
    });
    // The pause ends early when the child leaves: the trip would keep a black screen meanwhile.
    const float voAt = Time::time() + timeBeforeVO;
    co_await While{[this, voAt] { return !leaving_ && Time::time() < voAt; }};
    // Left during the pause: the timeline would play on behind the black screen.
    if (TimelinePlayer* player = director.get(); player && !leaving_) {
        player->Play();
        co_await While{[this] { return director && director->isPlaying(); }};
    }
    // Waits for the back button while told to stay: it sets timeAfterVO to 0 and the trip leaves.
    if (timeAfterVO < 0) co_await While{[this] { return timeAfterVO < 0; }};
    co_await Seconds{timeAfterVO};
    // The back button's fade first, so that the return does not start another from clear.
    co_await While{[] { return ScreenFade::Instance() && ScreenFade::Instance()->isFading(); }};
    FieldTripExit::DeactivateAnchor();
    FieldTripExit::BackToMonoThenLoad(arScene);
}

void EarthVR::Back() {
    const bool library = AudioManager::IsPresent();
    if (library) AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    timeAfterVO = 0;
    leaving_ = true;
    FieldTripExit::FadeOutThen([library] {
        if (library) AudioManager::StopAll(0);
    });
}

void EarthVR::PlayAmbiance() { AudioManager::Play(ambiance); }

void EarthVR::ExitScene() {
    AudioManager::StopAll(FieldTripExit::kAudioFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    FieldTripExit::HideBackButton();
    FieldTripExit::DeactivateAnchor();
    if (!backBtnTriggered) FieldTripExit::RecordCompletion();
    FieldTripExit::BackToMonoThenLoad(arScene);
}

}  // namespace arbook
