/*
 * Plays one 360 video and then returns to the main scene. The portals leave an address or a clip
 * in static members before this scene starts; Start fades in and calls Play, which picks the
 * source and runs PlayVideo to wait for loading, preparation and the end. VideoClipLoad owns the
 * clip loaded from an address and records errors. The end of the video, a failure and the back
 * button all lead to LeaveScene, which loads the next scene once.
 */
#include "vr/Video360SceneManager.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "shell/SceneLoader.h"
#include "shell/ScreenFade.h"
#include "vr/StereoVRHelper.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Video360SceneManager, [](auto& t) {
    t.Field("player", &Video360SceneManager::player);
    t.Field("mainScene", &Video360SceneManager::mainScene);
    t.Method("Play", &Video360SceneManager::Play);
    t.Method("LeaveScene", &Video360SceneManager::LeaveScene);
    t.Method("StopVideo", &Video360SceneManager::StopVideo);
});

void Video360SceneManager::HandOver(const std::string& address) {
    videoPath = address;
    // The older clip stays in video; this flag alone makes Play prefer the address.
    clipHandedOver_ = false;
}

void Video360SceneManager::HandOver(std::shared_ptr<VideoClip> clip) {
    video = std::move(clip);
    clipHandedOver_ = true;
}

void Video360SceneManager::Start() {
    // Watching starts before Play, so errors raised while the clip loads or prepares are already
    // recorded.
    load_.Watch(player.get());
    Ref<Video360SceneManager> self(this);
    // The fade may finish after this object is gone, hence the Ref. The back button is shown
    // before Play, which may leave at once and hide it again.
    auto begin = [self] {
        Video360SceneManager* m = self.get();
        if (!m) return;
        if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
            anchor->ShowVRBackButton([self] {
                if (self) self->Back();
            });
        m->Play();
    };
    if (ScreenFade* fade = ScreenFade::Instance())
        fade->FadeIn(begin);
    else
        begin();
}

void Video360SceneManager::OnDestroy() { UnloadVideo(); }

void Video360SceneManager::Play() {
    // A null clip handed over does not count: Play then falls back to videoPath, which may hold an
    // address from an earlier hand-over.
    if (clipHandedOver_ && video) {
        // Unloading takes the clip off the player, so it has to come before set_clip; the other
        // way round it would remove the new clip.
        UnloadVideo();
        Log::Info("Play the 360 video handed over: " + video->originalPath());
        if (VideoPlayer* p = player.get()) p->set_clip(video);
    } else {
        if (videoPath.empty()) {
            Log::Error(kNoVideoPath);
            // Nothing can play here: an empty sphere would keep the child waiting for nothing.
            Leave();
            return;
        }
        UnloadVideo();
        Log::Info("Load Video at videoPath: " + videoPath);
        LoadVideo(videoPath);
    }
    playRoutine = RoutineScheduler::Instance().Run(PlayVideo(), this);
}

void Video360SceneManager::LoadVideo(const std::string& videoAddress) { load_.Load(videoAddress); }

void Video360SceneManager::UnloadVideo() { load_.Unload(); }

Routine Video360SceneManager::PlayVideo() {
    // Checked first in each condition below, so the player is not touched after it has been
    // destroyed, and a failure at any stage ends the wait.
    auto usable = [this] { return !load_.failed() && player; };
    // A clip from an address arrives later, through the load's callback; a clip handed over is
    // already set and passes straight through.
    co_await Until{[&] { return !usable() || player->clip() != nullptr; }};
    if (usable()) {
        player->Prepare();
        co_await Until{[&] { return !usable() || player->isPrepared(); }};
    }
    if (usable()) {
        player->Play();
        co_await While{[&] { return usable() && player->isPlaying(); }};
    }
    if (load_.failed() || !player) Log::Warning("The 360 video cannot be played: going back to the book");
    Leave();
}

void Video360SceneManager::Leave() {
    if (VrBackButtonAnchor* anchor = VrBackButtonAnchor::instance.get())
        anchor->sceneObject()->SetActive(false);
    LeaveScene();
}

void Video360SceneManager::Back() {
    if (AudioManager::IsPresent()) AudioManager::StopAll(0);
    StopVideo();
    // The play routine sees the player stop and leaves; with none running, nothing else would.
    if (!RoutineScheduler::Instance().IsRunning(playRoutine)) Leave();
}

void Video360SceneManager::StopVideo() {
    // The player's isPlaying then turns false, which ends the last wait in PlayVideo.
    if (VideoPlayer* p = player.get()) p->Stop();
}

void Video360SceneManager::LeaveScene() {
    // Done even on a repeated call; with nothing loaded it only sets an already empty clip.
    UnloadVideo();
    // Back, the play routine and the registered method can each arrive here. The first call starts
    // the return and later ones stop at this test.
    if (leaving_) return;
    leaving_ = true;
    auto load = [scene = mainScene] { SceneLoader::LoadScene(scene, false); };
    if (StereoVRHelper* helper = StereoVRHelper::Instance.get())
        helper->BackToMono(load);
    else
        load();
}

}  // namespace arbook
