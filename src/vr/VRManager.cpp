/*
 * Runs a narrated VR scene from its entry fade to the return to the book. Start launches Begin,
 * which prepares the scene, plays the timeline and passes on to Ending; Ending waits for the
 * timeline and decides whether to leave. Back and ExitScene are the early ways out, one with a
 * fade and one without. All of these exits meet in ReturnToBook, and callbacks that may run late
 * hold a Ref to the manager and test it first.
 */
#include "vr/VRManager.h"

#include "gaze/GazeReticle.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "shell/ScreenFade.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRManager, [](auto& t) {
    t.Field("arScene", &VRManager::arScene);
    t.Field("timeBeforeVO", &VRManager::timeBeforeVO);
    t.Field("timeAfterVO", &VRManager::timeAfterVO);
    t.Method("ExitScene", &VRManager::ExitScene);
});

namespace {

bool Fading() {
    ScreenFade* fade = ScreenFade::Instance();
    return fade && fade->isFading();
}

// Whether the child can leave by gazing at the back button.
bool BackButtonReachable() { return VrBackButtonAnchor::instance && GazeReticle::instance(); }

}  // namespace

void VRManager::Start() { StartRoutine(this, Begin()); }

void VRManager::ReturnToBook() {
    // The scene name is copied, so the callback does not need this manager to be alive when
    // BackToMono runs it.
    auto load = [scene = arScene] { SceneManager::LoadScene(scene); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

Routine VRManager::Begin() {
    // Until this line has run director may be null, so ExitScene tests it before stopping the
    // timeline.
    director = GetComponent<TimelinePlayer>();
    if (Fading()) co_await While{[] { return Fading(); }};
    AudioManager::Play("NeptuneAmbience");
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        Ref<VRManager> self(this);
        anchor->ShowVRBackButton([self] {
            if (self) self->Back();
        });
    }
    if (timeBeforeVO > 0) co_await Seconds{timeBeforeVO};
    if (TimelinePlayer* player = director.get()) {
        player->Play();
        // Ending gets a routine of its own and Begin finishes here, so the reload below is reached
        // only without a timeline player.
        RoutineScheduler::Instance().Run(Ending(), this);
        co_return;
    }
    co_await Seconds{kReloadSeconds};
    if (Scene* active = SceneManager::GetActiveScene()) SceneManager::LoadScene(active->name());
}

Routine VRManager::Ending() {
    // The timeline is given one frame before it is polled; a player not yet reporting that it
    // plays would otherwise count as ended at once.
    co_await NextFrame{};
    Ref<TimelinePlayer> player = director;
    co_await While{[&player] { return player && player->isPlaying(); }};
    float after = timeAfterVO;
    if (after < 0) {
        // With timeAfterVO at -1, a reachable back button ends the routine here and the scene
        // stays open. If the anchor or the reticle is missing, the delay becomes 0 and the scene
        // is left directly. A value of 3 skips this block and leaves after 3 seconds.
        if (BackButtonReachable()) co_return;
        // Waiting for a click that cannot come would keep the child here for ever.
        Log::Warning("This VR scene has no back button to gaze at: leaving it when its timeline ends");
        after = 0;
    }
    co_await Seconds{after};
    ReturnToBook();
}

void VRManager::Back() {
    const bool library = AudioManager::IsPresent();
    // The sound fades over half a second while the screen darkens; the second StopAll in the
    // callback cuts whatever is left once the fade-out is done.
    if (library) AudioManager::StopAll(kAmbienceFadeOut);
    Ref<VRManager> self(this);
    auto leave = [self, library] {
        if (library) AudioManager::StopAll(0);
        if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
            anchor->sceneObject()->SetActive(false);
        if (self) self->ReturnToBook();
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(leave);
    else
        leave();
}

// Unlike Back, this does not wait for the screen to go dark: sound, timeline and back button are
// dealt with and the return begins in the same call.
void VRManager::ExitScene() {
    AudioManager::StopAll(kAmbienceFadeOut);
    if (TimelinePlayer* player = director.get()) player->Stop();
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        anchor->HideVRBackButton();
        anchor->sceneObject()->SetActive(false);
    }
    ReturnToBook();
}

}  // namespace arbook
