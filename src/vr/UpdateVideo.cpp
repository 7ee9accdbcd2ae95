/*
 * Takes a video scene from its dark start to playback and back to the book. Start listens for
 * player errors and launches Begin, which waits for the video, fades in and chains to
 * IntroThenVideo and then PlayTheVideo. A failure seen by Begin or PlayTheVideo and a click on the
 * back button both end in ReturnToBook, which acts only once. Callbacks that may outlive the
 * component hold a Ref and test it first.
 */
#include "vr/UpdateVideo.h"

#include "experiences/RecordProgressHook.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(UpdateVideo, [](auto& t) {
    t.Field("video", &UpdateVideo::video);
    t.Field("director", &UpdateVideo::director);
    t.Field("arScene", &UpdateVideo::arScene);
});

void UpdateVideo::Start() {
    if (VideoPlayer* player = video.get()) {
        // Remembers the player subscribed to, so OnDestroy unsubscribes from that one even if
        // video has since changed.
        watched_ = player;
        Ref<UpdateVideo> self(this);
        subscription_ = player->errorReceived.Add([self](VideoPlayer*, const std::string&) {
            if (self) self->failed_ = true;
        });
        if (!player->hasSource()) {
            Log::Error("UpdateVideo on '" + sceneObject()->name() + "': its video player '" +
                       player->sceneObject()->name() + "' has nothing to play");
            // Setting the flag here ends Begin's first wait at once, since no prepared video can
            // be expected.
            failed_ = true;
        }
        // One switched off until the intro shows it prepares then.
        if (player->isActiveAndEnabled()) player->Prepare();
    } else {
        Log::Error("UpdateVideo on '" + sceneObject()->name() + "' has no video player");
    }
    RoutineScheduler::Instance().Run(Begin(), this);
}

void UpdateVideo::OnDestroy() {
    if (VideoPlayer* p = watched_.get()) p->errorReceived.Remove(subscription_);
}

Routine UpdateVideo::Begin() {
    // An inactive player also ends the wait: the intro that switches it on runs only after the
    // fade-in, so waiting for it here would never finish. Testing failed() first also guards the
    // video pointer.
    co_await Until{[this] { return failed() || video->isPrepared() || !video->isActiveAndEnabled(); }};
    if (failed()) {
        Log::Warning("The video of this scene cannot be played: going back to the book");
        ReturnToBook();
        co_return;
    }
    if (ScreenFade* fade = ScreenFade::Instance()) co_await Seconds{fade->timeBeforeFadeIn};
    Ref<UpdateVideo> self(this);
    auto faded = [self] {
        UpdateVideo* u = self.get();
        if (!u) return;
        if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
            anchor->ShowVRBackButton([self] {
                if (self) self->ClickAction();
            });
        // Started only once the fade-in is over, so the intro does not play unseen.
        RoutineScheduler::Instance().Run(u->IntroThenVideo(), u);
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeIn(faded);
    else
        faded();
}

Routine UpdateVideo::IntroThenVideo() {
    if (TimelinePlayer* intro = director.get()) {
        intro->Play();
        // The director is tested again on each poll, so one destroyed during the intro ends the
        // wait.
        co_await While{[this] { return director && director->isPlaying(); }};
    }
    RoutineScheduler::Instance().Run(PlayTheVideo(), this);
}

Routine UpdateVideo::PlayTheVideo() {
    // Waits for a player the intro has yet to show; a failure ends the wait too.
    co_await Until{[this] { return failed() || video->isActiveAndEnabled(); }};
    // A player switched on by the intro prepares again.
    if (!failed()) video->Prepare();
    co_await Until{[this] { return failed() || video->isPrepared(); }};
    if (failed()) {
        Log::Warning("The video of this scene cannot be played: going back to the book");
        ReturnToBook();
        co_return;
    }
    video->Play();
    // Going back before playback starts leaves the step unrecorded.
    if (!backBtnTriggered) RecordProgressHook::TriggerSave();
}

void UpdateVideo::ClickAction() {
    backBtnTriggered = true;
    const bool library = AudioManager::IsPresent();
    // Sound fades over half a second alongside the picture; the second StopAll, once the screen is
    // black, cuts whatever is left.
    if (library) AudioManager::StopAll(kAudioFadeOut);
    if (VideoPlayer* p = video.get()) p->Stop();
    Ref<UpdateVideo> self(this);
    auto black = [self, library] {
        if (library) AudioManager::StopAll();
        if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
            anchor->sceneObject()->SetActive(false);
        UpdateVideo* u = self.get();
        if (!u) return;
        if (VideoPlayer* p = u->video.get()) p->Stop();
        u->ReturnToBook();
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeOut(black);
    else
        black();
}

void UpdateVideo::ReturnToBook() {
    // A failing video and a back click can both arrive here, and the second must not load the
    // scene again.
    if (leaving_) return;
    leaving_ = true;
    // The scene name is copied because the load may run after the helper's fade and warning, when
    // this component may be gone.
    auto load = [scene = arScene] { SceneLoader::LoadScene(scene, false); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

}  // namespace arbook
