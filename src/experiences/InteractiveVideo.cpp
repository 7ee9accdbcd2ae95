/*
 * Plays either an addressable video clip or a timeline for one gaze item. Awake picks the mode by
 * whether the object has a video player. A click then runs PlayVideo on the shared scheduler,
 * which loads, plays and unloads the clip, or plays the timeline, and ends in TurnOffVideo. Errors
 * from the player set a flag that the routine polls, so a bad clip ends the play instead of
 * stalling it. The play handle tells a turn-off whether a routine is still running and its clip
 * needs unloading.
 */
#include "experiences/InteractiveVideo.h"

#include "experiences/RecordProgressHook.h"
#include "experiences/ReticleSwitch.h"
#include "experiences/VideoExperience.h"
#include "platform/content/TypeRegistry.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/core/Log.h"
#include "platform/media/video/VideoClip.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/RawImage.h"
#include "tracking/ExperienceHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(InteractiveVideo, [](auto& t) {
    t.Base(typeOf<InteractiveItem>);
    t.Field("videoImage", &InteractiveVideo::videoImage);
    t.Field("videoExperience", &InteractiveVideo::videoExperience);
    t.Field("videoAddress", &InteractiveVideo::videoAddress);
    t.Property("videoPlaying", &InteractiveVideo::videoPlaying, &InteractiveVideo::set_videoPlaying);
    t.Field("outline", &InteractiveVideo::outline);
    t.Method("TurnOffVideo", &InteractiveVideo::TurnOffVideo);
});

void InteractiveVideo::Awake() {
    pageExperience = GetComponentInParent<VideoExperience>(true);
    videoPlayer = GetComponent<VideoPlayer>();
    if (videoPlayer) {
        video = true;
        Subscribe();
    } else {
        director = GetComponent<TimelinePlayer>();
        video = false;
    }
    // Runs after the lookups above because it stops whichever player was found.
    TurnOffVideo();
}

void InteractiveVideo::OnDestroy() {
    // Goes through subscribed_, the player the handler was added to, because videoPlayer is public
    // and may have been set to another one since.
    if (VideoPlayer* p = subscribed_.get()) p->errorReceived.Remove(errorSubscription_);
    subscribed_.reset();
    // Nobody else can release what this item loaded.
    if (handle.IsValid()) Addressables::Release(handle);
}

void InteractiveVideo::Subscribe() {
    Ref<InteractiveVideo> self(this);
    subscribed_ = videoPlayer;
    errorSubscription_ = videoPlayer->errorReceived.Add([self](VideoPlayer*, const std::string&) {
        if (InteractiveVideo* item = self.get()) item->failed_ = true;
    });
}

void InteractiveVideo::HoveringBehavior() {
    if (videoPlaying_) ReticleSwitch::Toggle(false);
}

void InteractiveVideo::EndHoveringBehavior() {
    ReticleSwitch::Toggle(true);
    if (!videoPlaying_) ReticleSwitch::ClearPreviousInteraction();
}

void InteractiveVideo::ClickedBehavior() {
    if (videoPlaying_) return;
    // Has to come before Run below: a turn-off can kill every routine on the scheduler and would
    // take this item's new play with it.
    if (videoExperience) videoExperience->TurnOffCurrentVideo();
    videoPlaying_ = true;
    if (videoExperience) videoExperience->ManageVideoParticles(false);
    set_IsTriggered(true);
    ReticleSwitch::Toggle(false);
    if (video && videoImage) videoImage->set_color(Color(1, 1, 1, 1));
    // A failure left over from the last play would end the first wait in PlayVideo at once and
    // keep the step from being recorded.
    failed_ = false;
    playHandle = RoutineScheduler::Instance().Run(PlayVideo(), this);
}

void InteractiveVideo::TargetFound() { sceneObject()->SetActive(true); }

void InteractiveVideo::TargetLost() {
    // While in360Video is set, losing the page hides the item but does not end its play from here.
    if (!PageExperience::in360Video) TurnOffVideo();
    sceneObject()->SetActive(false);
    ReticleSwitch::Toggle(false);
}

void InteractiveVideo::SetVideoControl(VideoExperience* _videoControl) { videoExperience = _videoControl; }

void InteractiveVideo::LoadVideoAsset(const std::string& address) {
    Log::Warning("Loading: " + address);
    AsyncOperationHandle load = Addressables::LoadAssetAsync<VideoClip>(address);
    Ref<InteractiveVideo> self(this);
    load.OnCompleted([self, load] {
        InteractiveVideo* item = self.get();
        if (!item) {
            // With the item gone, nothing else would release this load.
            Addressables::Release(load);
            return;
        }
        // Stored before the result is examined, so a failed load is released by the same code as a
        // successful one.
        item->handle = load;
        VideoPlayer* player = item->videoPlayer.get();
        if (!player) return;
        if (auto clip = load.Result<VideoClip>()) {
            player->set_clip(clip.get());  // held by the handle, not the player
        } else {
            // The loader has logged why; the player reports it as one of its own errors, so the
            // item goes back to idle rather than waiting for a clip that will not come.
            player->ReportError("Video player \"" + player->sceneObject()->name() + "\" cannot play \"" +
                                load.address() + "\": " + load.error());
        }
    });
}

void InteractiveVideo::UnloadVideoAsset() {
    // The player lets go of the clip before the release, because the handle is what keeps the clip
    // alive.
    if (VideoPlayer* player = videoPlayer.get()) player->set_clip(nullptr);
    if (handle.IsValid()) Addressables::Release(handle);
}

Routine InteractiveVideo::PlayVideo() {
    if (video) {
        LoadVideoAsset(videoAddress);
        // Ends on a reported failure, a vanished player or an arrived clip; only the last goes on
        // to play, but each of them reaches the unload below.
        co_await Until{[this] { return failed_ || !videoPlayer || videoPlayer->clip() != nullptr; }};
        if (!failed_ && videoPlayer) {
            videoPlayer->Play();
            // Playback may not have begun when Play returns. Without this wait, the next one,
            // which ends as soon as isPlaying is false, could pass before the clip has started.
            co_await Until{[this] { return failed_ || !videoPlayer || videoPlayer->isPlaying(); }};
            co_await Until{[this] { return !videoPlayer || !videoPlayer->isPlaying(); }};
        }
        UnloadVideoAsset();
    } else {
        if (director) {
            director->Play();
            co_await Until{[this] { return !director || !director->isPlaying(); }};
        }
    }
    if (!failed_) RecordProgressHook::RegisterStepCompletion(*sceneObject());
    if (outline) outline->SetActive(true);
    videoPlaying_ = false;
    ReticleSwitch::Toggle(true);
    // While the gaze is still on the item this is left to EndHoveringBehavior, which clears it
    // because videoPlaying_ is already false.
    if (!isHovering) ReticleSwitch::ClearPreviousInteraction();
    TurnOffVideo();
}

void InteractiveVideo::TurnOffVideo() {
    videoPlaying_ = false;
    set_IsTriggered(false);
    RoutineScheduler& scheduler = RoutineScheduler::Instance();
    // A routine killed in the middle of a play does not reach its own unload, so the clip is let
    // go here.
    if (scheduler.IsRunning(playHandle)) {
        scheduler.Kill(playHandle);
        UnloadVideoAsset();
    }
    if (!ExperienceHooks::isTransitioning()) scheduler.KillAll();
    if (VideoPlayer* player = videoPlayer.get()) player->Stop();
    if (TimelinePlayer* timeline = director.get()) timeline->Stop();
    if (outline && videoExperience) videoExperience->ManageVideoParticles(true);
    if (videoExperience && videoImage) videoImage->set_color(Color(0, 0, 0, 0));
    // Comes after Stop above, so the player has been stopped before its texture is released.
    if (VideoPlayer* player = videoPlayer.get())
        if (RenderTexture* target = player->targetTexture.get()) target->Release();
}

}  // namespace arbook
