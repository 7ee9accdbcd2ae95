/*
 * Runs a VR room with several video screens and a looping background sound. Begin waits for the
 * entry fade, shows the back button, makes the room known to its screens and starts the sound. The
 * screens call back into TurnOffCurrentVideo before they play. Leaving goes through Back, which
 * halts tweens and routines and fades out, and then through OnComplete, which silences the room
 * and loads the book.
 */
#include "vr/VRVideoControl.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioSource.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/tween/Tweens.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"
#include "vr/GyroController.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRVideo.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRVideoControl, [](auto& t) {
    t.Field("arScene", &VRVideoControl::arScene);
    t.Field("loopDelay", &VRVideoControl::loopDelay);
    t.Field("audioSource", &VRVideoControl::audioSource);
    t.Method("TurnOffCurrentVideo", &VRVideoControl::TurnOffCurrentVideo);
    t.Method("OnComplete", &VRVideoControl::OnComplete);
});

void VRVideoControl::Awake() {
    videoArray.clear();
    // Inactive screens are collected too, so one that is switched on later is already known to the
    // room.
    for (VRVideo* screen : GetComponentsInChildren<VRVideo>(true)) videoArray.emplace_back(screen);
}

void VRVideoControl::Start() { StartRoutine(this, Begin()); }

Routine VRVideoControl::Begin() {
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get()) mainCamera = helper->mainCamera();
    // Without a ScreenFade the condition is false at once and there is no wait.
    co_await While{[] { return ScreenFade::Instance() && ScreenFade::Instance()->isFading(); }};
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get()) {
        Ref<VRVideoControl> self(this);
        anchor->ShowVRBackButton([self] {
            if (self) self->Back();
        });
    }
    // A screen has no room before this point, and VRVideo::ClickAction then skips the step that
    // stops the others.
    for (auto& screen : videoArray)
        if (screen) screen->SetVideoControl(this);
    if (audioSource) RoutineScheduler::Instance().Run(BackgroundLoop(), this);
}

Routine VRVideoControl::BackgroundLoop() {
    if (AudioSource* sound = audioSource.get()) sound->set_time(0);
    // The pause comes before the play, also the first time. With a loopDelay of 5 and a sound of
    // 20 seconds, plays start at about 5, 30 and 55 seconds.
    co_await Seconds{loopDelay};
    if (AudioSource* sound = audioSource.get()) {
        sound->Play();
        co_await While{[this] { return audioSource && audioSource->isPlaying(); }};
    }
    // Each pass ends by starting the next as a fresh routine instead of looping. A destroyed audio
    // source ends the chain, and so does KillAll on the scheduler.
    if (audioSource) RoutineScheduler::Instance().Run(BackgroundLoop(), this);
}

void VRVideoControl::TurnOffCurrentVideo() {
    for (auto& screen : videoArray) {
        VRVideo* s = screen.get();
        if (!s) continue;
        Log::Info(s->sceneObject()->name() + "is playing: " + (s->videoPlaying() ? "True" : "False"));
        if (s->videoPlaying()) s->TurnOffVideo();
    }
}

void VRVideoControl::Back() {
    Tweens::PauseAll();
    // Ends the sound loop and any running VRVideo::Play before the fade, so neither starts
    // something new while the screen darkens.
    RoutineScheduler::Instance().KillAll();
    Ref<VRVideoControl> self(this);
    auto black = [self] {
        VRVideoControl* room = self.get();
        // If the room is destroyed during the fade, nothing more is done and no scene is loaded
        // from here.
        if (!room) return;
        room->TurnOffCurrentVideo();
        // mainCamera stays null when Begin found no StereoVRHelper; the gyro step is then skipped.
        // The controller is looked for from the rig upwards.
        if (SceneObject* rig = room->mainCamera.get())
            if (auto* gyro = rig->GetComponentInParent<GyroController>()) gyro->set_enabled(false);
        room->OnComplete();
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(black);
    else
        black();
}

// Does no fading itself, so a direct call through the registered method leaves with the picture
// still visible.
void VRVideoControl::OnComplete() {
    if (AudioManager::IsPresent()) AudioManager::StopAll(0);
    if (AudioSource* sound = audioSource.get()) sound->Stop();
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
        anchor->sceneObject()->SetActive(false);
    auto load = [scene = arScene] { SceneLoader::LoadScene(scene, false); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

}  // namespace arbook
