#pragma once
// A video clip loaded by address for one player, as the VR video scenes load theirs: the clip
// goes to the player when the load completes, and Unload clears the player's clip and releases
// the load. A clip that cannot be had (an address that does not resolve, a file that does not
// play) is reported as one of the player's errors, naming the address, and marks the load
// failed, so that whatever waits for the clip stops waiting.

#include <memory>
#include <string>

#include "platform/content/addressables/AsyncOperationHandle.h"
#include "platform/core/Object.h"

namespace arbook {

class VideoPlayer;

class VideoClipLoad {
public:
    VideoClipLoad() = default;
    ~VideoClipLoad();
    VideoClipLoad(const VideoClipLoad&) = delete;
    VideoClipLoad& operator=(const VideoClipLoad&) = delete;

    // Watches `player`'s errors from now on (a player that fails on its own counts too).
    void Watch(VideoPlayer* player);
    // Unloads what was loaded before, then asks for the clip at `address`.
    void Load(const std::string& address);
    void Unload();
    // The clip could not be had, or the player could not play it, since the last Load or Watch.
    bool failed() const { return state_->failed; }
    void ClearFailure() { state_->failed = false; }
    const AsyncOperationHandle& handle() const { return state_->handle; }

private:
    struct State {
        Ref<VideoPlayer> player;
        AsyncOperationHandle handle;
        bool failed = false;
    };
    void StopWatching();

    std::shared_ptr<State> state_ = std::make_shared<State>();
    Ref<VideoPlayer> watched_;
    int subscription_ = 0;
};

}  // namespace arbook
