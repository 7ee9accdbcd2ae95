#pragma once
// Drives a video scene entered from a page: once its video is prepared and the scene's wait
// before the fade-in is over, it fades in, shows the VR back button, plays the optional intro
// timeline and then the video, and records the step the page named (unless the child went back
// first). The scene stays after the video ends; the back button fades out, leaves stereo mode and
// loads `arScene`.
//
// A video that cannot be played (no clip, a file that does not decode) takes the child back to
// the book instead of leaving them in the dark before the fade-in.

#include <string>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class TimelinePlayer;
class VideoPlayer;

class UpdateVideo : public Component {
public:
    static constexpr float kAudioFadeOut = 0.5f;

    Ref<VideoPlayer> video;
    Ref<TimelinePlayer> director;
    std::string arScene = "AR_Main";
    bool backBtnTriggered = false;

    void Start() override;
    void OnDestroy() override;

private:
    Routine Begin();
    Routine IntroThenVideo();
    Routine PlayTheVideo();
    void ClickAction();
    void ReturnToBook();
    bool failed() const { return failed_ || !video; }

    bool failed_ = false;
    bool leaving_ = false;
    Ref<VideoPlayer> watched_;
    int subscription_ = 0;
};

}  // namespace arbook
