/*
 * Plays one video screen of a VR room when it is gazed at. Awake connects the reticle's click to
 * ClickAction and the player's errors to failed_; ClickAction has the room stop the current screen
 * and then runs Play on the shared scheduler. Play prepares the video, waits for its end and goes
 * through TurnOffVideo whether or not anything was shown.
 */
#include "vr/VRVideo.h"

#include "gaze/GazeReticle.h"
#include "gaze/ReticleInteraction.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "vr/VRVideoControl.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRVideo, [](auto& t) {
    t.Field("video", &VRVideo::video);
    t.Property("videoPlaying", &VRVideo::videoPlaying, &VRVideo::set_videoPlaying);
    t.Method("ClickAction", &VRVideo::ClickAction);
    t.Method("TurnOffVideo", &VRVideo::TurnOffVideo);
});

void VRVideo::Awake() {
    reticleInteraction = GetComponent<ReticleInteraction>();
    Ref<VRVideo> self(this);
    if (ReticleInteraction* r = reticleInteraction.get())
        r->SetClickAction([self] {
            if (self) self->ClickAction();
        });
    if (VideoPlayer* player = video.get()) {
        // Remembered apart from the public video field, so that OnDestroy unsubscribes from the
        // same player even if the field has changed.
        watched_ = player;
        subscription_ = player->errorReceived.Add([self](VideoPlayer*, const std::string&) {
            if (self) self->failed_ = true;
        });
    }
}

void VRVideo::OnDestroy() {
    if (VideoPlayer* p = watched_.get()) p->errorReceived.Remove(subscription_);
}

void VRVideo::ClickAction() {
    // This must come before Run: turning off a playing screen kills every routine on the
    // scheduler, which would include a Play started earlier.
    if (VRVideoControl* room = master.get()) room->TurnOffCurrentVideo();
    RoutineScheduler::Instance().Run(Play(), this);
}

Routine VRVideo::Play() {
    videoPlaying_ = true;
    // Cleared before Prepare, so an error left from an earlier attempt does not end this one and a
    // new error is not lost.
    failed_ = false;
    // A video that cannot be played ends this at once rather than holding the screen as playing.
    if (video) {
        video->Prepare();
        // Four things end the wait: an error, a destroyed player, a player without a source, or
        // success. Only the last leads on to playing; the others fall through to the clean-up
        // below.
        co_await Until{[this] { return failed_ || !video || !video->hasSource() || video->isPrepared(); }};
    }
    if (video && video->isPrepared()) {
        video->Play();
        co_await While{[this] { return video && video->isPlaying(); }};
    }
    TurnOffVideo();
    videoPlaying_ = false;
    if (GazeReticle* reticle = GazeReticle::instance()) {
        reticle->ToggleOnOff(true);
        reticle->Reset();
    }
}

void VRVideo::TurnOffVideo() {
    videoPlaying_ = false;
    RoutineScheduler::Instance().KillAll();
    if (VideoPlayer* p = video.get()) p->Stop();
}

}  // namespace arbook
