#pragma once
// Drives the 360 video scene: fades in, shows the VR back button, plays the video handed over by
// the portal that led here (an address from a page, or a clip from a VR scene's frame) on the
// scene's player, which draws onto the sphere, and returns to `mainScene` when the video ends or
// the back button stops it.
//
// A video that cannot be played (nothing handed over, an address that does not resolve, a file
// that does not decode) takes the child back to the book instead of leaving them in an empty
// sphere; the back button leaves at any time, also when nothing plays.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/media/video/VideoClip.h"
#include "platform/routines/Routine.h"
#include "vr/VideoClipLoad.h"

namespace arbook {

class VideoPlayer;

class Video360SceneManager : public Component {
public:
    static constexpr const char* kNoVideoPath = "You trash dude, ain't got no videoPath scrub!";

    // Handed over by the portals, process-wide: the address a page names, or the clip a VR
    // scene's frame holds. Never cleared; the one handed over last is played.
    static inline std::string videoPath;
    static inline std::shared_ptr<VideoClip> video;
    static void HandOver(const std::string& address);
    static void HandOver(std::shared_ptr<VideoClip> clip);
    // Whether the last hand-over was a clip rather than an address.
    static bool clipHandedOver() { return clipHandedOver_; }

    Ref<VideoPlayer> player;
    std::string mainScene = "AR_Main";
    RoutineHandle playRoutine;

    void Start() override;
    void OnDestroy() override;

    void Play();
    void LoadVideo(const std::string& videoAddress);
    void UnloadVideo();
    void LeaveScene();
    void StopVideo();
    const AsyncOperationHandle& handle() const { return load_.handle(); }

private:
    Routine PlayVideo();
    void Back();
    // Takes the back button away and leaves.
    void Leave();

    static inline bool clipHandedOver_ = false;
    VideoClipLoad load_;
    bool leaving_ = false;
};

}  // namespace arbook
