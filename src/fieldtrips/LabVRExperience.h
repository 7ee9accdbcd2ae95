#pragma once
// The lab video scene: one recorded experiment on the lab's screen with its timeline. The lab
// portal on the page chose the experiment (`labVRData`); without one the scene's own
// `debugLabVRData` plays. The video is loaded and prepared while the screen is still dark, then
// after a short pause the scene fades in and plays video and timeline together; when the video
// ends the scene moves on: back to the book for "AR_Main", else to `nextScene` by address,
// staying in VR.
//
// When there is nothing to play (no experiment, or a video that cannot be had or decoded), or the
// next scene cannot be loaded, the scene says why and goes back to the book instead of staying
// dark. The scene shows no back
// button of its own; a scene event may call LeaveScene.

#include <memory>
#include <string>

#include "fieldtrips/LabVRData.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"
#include "vr/VideoClipLoad.h"

namespace arbook {

class TimelinePlayer;
class VideoPlayer;

class LabVRExperience : public Component {
public:
    static constexpr const char* kArScene = "AR_Main";
    // The dark pause between the prepared video and the fade-in.
    static constexpr float kPauseBeforeFadeIn = 1.2f;
    static constexpr float kAudioFadeOut = 0.5f;

    // The experiment to show, kept across scenes.
    static inline std::shared_ptr<LabVRData> labVRData;
    Ref<VideoPlayer> videoPlayer;
    Ref<TimelinePlayer> director;
    std::string nextScene = kArScene;
    std::shared_ptr<LabVRData> debugLabVRData;

    void Awake() override;
    void OnDestroy() override;

    void LeaveScene();
    const AsyncOperationHandle& handle() const { return load_.handle(); }

private:
    Routine Opening();
    Routine PlayVideo();
    void GiveUp(const std::string& why);
    // Goes to `scene`: back to the book for "AR_Main", else by address, staying in VR.
    void Leave(const std::string& scene);
    // Runs on the scheduler past this scene's end: loads the book if `load` fails.
    static Routine BookIfNotLoaded(AsyncOperationHandle load, std::string scene);

    VideoClipLoad load_;
    bool leaving_ = false;
};

}  // namespace arbook
