#pragma once
// A video screen in a VR room: gazing at it (its ReticleInteraction) turns off whichever screen
// of the room plays and plays this one's video once; at the end the gaze reticle shows again.
// Stopping a screen stops every routine of the shared scheduler, the room's background sound
// loop among them.

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class ReticleInteraction;
class VideoPlayer;
class VRVideoControl;

class VRVideo : public Component {
public:
    Ref<ReticleInteraction> reticleInteraction;
    Ref<VideoPlayer> video;
    Ref<VRVideoControl> master;

    bool videoPlaying() const { return videoPlaying_; }
    void set_videoPlaying(bool playing) { videoPlaying_ = playing; }

    void Awake() override;
    void OnDestroy() override;

    void ClickAction();
    // Runs on the routine scheduler.
    Routine Play();
    void TurnOffVideo();
    void SetVideoControl(VRVideoControl* videoControl) { master = videoControl; }

private:
    bool videoPlaying_ = false;
    bool failed_ = false;  // the video reported that it cannot be played
    Ref<VideoPlayer> watched_;
    int subscription_ = 0;
};

}  // namespace arbook
