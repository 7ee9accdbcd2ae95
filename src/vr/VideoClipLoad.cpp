/*
 * Loads a video clip by address, puts it on a player and keeps it alive through the load's handle.
 * Watch names the player and should come before Load, which otherwise has no player to give the
 * clip to. The callbacks hold only weak references to the shared state, so they can fire after
 * this object is destroyed without touching it.
 */
#include "vr/VideoClipLoad.h"

#include "platform/content/addressables/Addressables.h"
#include "platform/core/SceneObject.h"
#include "platform/media/video/VideoClip.h"
#include "platform/media/video/VideoPlayer.h"

namespace arbook {

VideoClipLoad::~VideoClipLoad() {
    StopWatching();
    // The player may outlive its owner; the clip must not outlive the load that holds it.
    Unload();
}

void VideoClipLoad::StopWatching() {
    if (VideoPlayer* p = watched_.get()) p->errorReceived.Remove(subscription_);
    watched_.reset();
}

void VideoClipLoad::Watch(VideoPlayer* player) {
    StopWatching();
    // A null player is stored too: it ends the watching, and failed starts afresh.
    state_->player = player;
    state_->failed = false;
    if (!player) return;
    watched_ = player;
    std::weak_ptr<State> state = state_;
    subscription_ = player->errorReceived.Add([state](VideoPlayer*, const std::string&) {
        if (auto s = state.lock()) s->failed = true;
    });
}

void VideoClipLoad::Load(const std::string& address) {
    Unload();
    state_->failed = false;
    AsyncOperationHandle load = Addressables::LoadAssetAsync<VideoClip>(address);
    // Stored before the callback is registered, because the callback compares it with its own
    // handle to tell whether this load is still the current one.
    state_->handle = load;
    std::weak_ptr<State> weak = state_;
    load.OnCompleted([weak, load] {
        auto s = weak.lock();
        if (!s || !(s->handle == load)) {
            // Unloaded or replaced meanwhile: nobody holds this clip.
            Addressables::Release(load);
            return;
        }
        VideoPlayer* player = s->player.get();
        if (auto clip = load.Result<VideoClip>()) {
            if (player) player->set_clip(clip.get());  // held by the handle, not the player
            return;
        }
        // Set directly as well as reported, so the failure is known even when there is no player
        // to report it.
        s->failed = true;
        if (player)
            player->ReportError("Video player \"" + player->sceneObject()->name() + "\" cannot play \"" +
                                load.address() + "\": " + load.error());
    });
}

void VideoClipLoad::Unload() {
    // The player lets go of the clip before the handle that keeps it alive is released.
    if (VideoPlayer* player = state_->player.get()) player->set_clip(nullptr);
    if (state_->handle.IsValid()) Addressables::Release(state_->handle);
    // An empty handle makes a second Unload skip the release and lets a load still under way see
    // that it is no longer wanted.
    state_->handle = {};
}

}  // namespace arbook
