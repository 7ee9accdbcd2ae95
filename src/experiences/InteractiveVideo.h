#pragma once
// A gaze item that plays a video on the page: a raw-image panel showing its player's render
// texture, white while the video plays and clear otherwise. A click loads the clip by its
// address, plays it once, records the step and goes back to idle; an item without a video
// player plays its timeline player instead. The clip is held only while it plays, and the
// render texture is released at every turn-off.
//
// A clip that cannot be had (an address that does not resolve, a file that does not play) is
// reported through the player's error event and the item goes back to idle without recording
// the step.

#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/content/addressables/AsyncOperationHandle.h"
#include "platform/core/Object.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class RawImage;
class TimelinePlayer;
class VideoExperience;
class VideoPlayer;

class InteractiveVideo : public InteractiveItem {
public:
    Ref<RawImage> videoImage;
    Ref<VideoExperience> videoExperience;
    // The one on this object, found when the item is created.
    Ref<VideoPlayer> videoPlayer;
    std::string videoAddress;
    // Looked up only when there is no video player.
    Ref<TimelinePlayer> director;
    bool video = false;
    RoutineHandle playHandle;
    AsyncOperationHandle handle;
    Ref<SceneObject> outline;

    // True from a click until the item is turned off.
    bool videoPlaying() const { return videoPlaying_; }
    void set_videoPlaying(bool value) { videoPlaying_ = value; }

    void Awake() override;
    void OnDestroy() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetFound() override;
    void TargetLost() override;

    void SetVideoControl(VideoExperience* _videoControl);
    // Logs the warning "Loading: " and the address, and gives the clip to the player when the
    // load completes (even if the item was turned off meanwhile).
    void LoadVideoAsset(const std::string& videoAddress);
    void UnloadVideoAsset();
    // Runs on the shared routine scheduler.
    Routine PlayVideo();
    // Back to idle. Kills every routine of the routine scheduler (not only this item's) unless
    // a stereo transition is under way.
    void TurnOffVideo();

private:
    void Subscribe();

    bool videoPlaying_ = false;
    bool failed_ = false;  // the clip of this play could not be had or played
    Ref<VideoPlayer> subscribed_;
    int errorSubscription_ = 0;
};

}  // namespace arbook
