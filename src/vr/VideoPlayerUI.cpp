/*
 * Loads a video by address, shows it on the object's raw image for its length, then invokes
 * OnPlayComplete. Start finds the components, watches the player for errors, requests the clip and
 * runs PlayVideo on the scheduler. PlayVideo polls the load and the player, and its success and
 * failure paths meet again in the same clean-up.
 */
#include "vr/VideoPlayerUI.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/routines/RoutineScheduler.h"
#include "platform/ui/RawImage.h"
#include "vr/Video360SceneManager.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VideoPlayerUI, [](auto& t) {
    t.Field("videoPath", &VideoPlayerUI::videoPath);
    t.Field("OnPlayComplete", &VideoPlayerUI::OnPlayComplete);
});

void VideoPlayerUI::Start() {
    videoPlayer = GetComponent<VideoPlayer>();
    output = GetComponent<RawImage>();
    if (RawImage* picture = output.get()) picture->set_enabled(false);
    if (videoPath.empty()) {
        Log::Error(Video360SceneManager::kNoVideoPath);
        return;
    }
    // Watching starts before the load is requested, so an error raised during the load is already
    // counted.
    load_.Watch(videoPlayer.get());
    UnloadVideo();
    Log::Info("Load Video at videoPath: " + videoPath);
    LoadVideo(videoPath);
    RoutineScheduler::Instance().Run(PlayVideo(), this);
}

void VideoPlayerUI::OnDestroy() { UnloadVideo(); }

void VideoPlayerUI::LoadVideo(const std::string& videoAddress) { load_.Load(videoAddress); }

void VideoPlayerUI::UnloadVideo() { load_.Unload(); }

Routine VideoPlayerUI::PlayVideo() {
    // Asked again after each wait, since the player can fail or be destroyed between frames.
    auto usable = [this] { return !load_.failed() && videoPlayer; };
    // Failure also ends the wait; waiting for the clip alone would hang on an address that never
    // resolves.
    co_await Until{[&] { return !usable() || videoPlayer->clip() != nullptr; }};
    if (usable()) {
        videoPlayer->Prepare();
        co_await Until{[&] { return !usable() || videoPlayer->isPrepared(); }};
    }
    if (usable()) {
        if (RawImage* picture = output.get()) picture->set_enabled(true);
        videoPlayer->Play();
        Log::Info("Play the video damn it");
        if (RawImage* picture = output.get()) picture->texture = videoPlayer->texture();
        co_await NextFrame{};
        // The end is timed, not read from the player: a 12.5 second clip waits one frame and then
        // 12.5 seconds. A player that has vanished counts as length 0.
        co_await Seconds{float(videoPlayer ? videoPlayer->length() : 0)};
        Log::Info("End the video damn it");
    } else {
        Log::Warning("VideoPlayerUI on '" + sceneObject()->name() + "': \"" + videoPath +
                     "\" cannot be played; going on without it");
    }
    // The clip is released and the picture hidden before the event, whose handlers may leave the
    // scene.
    UnloadVideo();
    if (RawImage* picture = output.get()) picture->set_enabled(false);
    Log::Info("Go to the next scene damn it");
    OnPlayComplete.Invoke();
}

}  // namespace arbook
