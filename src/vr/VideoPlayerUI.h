#pragma once
// Plays one video, loaded by address, on a flat picture element (the raw image on its object)
// and then runs what the scene wired to `OnPlayComplete`. The picture is shown only while the
// video plays.
//
// A video that cannot be had or played is reported, naming the address, and the scene is let go
// on through `OnPlayComplete` as if it had played, rather than waiting on an empty picture.

#include <string>

#include "platform/content/AuthoredEvent.h"
#include "platform/core/Component.h"
#include "platform/routines/Routine.h"
#include "vr/VideoClipLoad.h"

namespace arbook {

class RawImage;
class VideoPlayer;

class VideoPlayerUI : public Component {
public:
    Ref<VideoPlayer> videoPlayer;
    Ref<RawImage> output;
    std::string videoPath;
    AuthoredEvent OnPlayComplete;

    void Start() override;
    void OnDestroy() override;

    void LoadVideo(const std::string& videoAddress);
    void UnloadVideo();
    // Runs on the routine scheduler.
    Routine PlayVideo();
    const AsyncOperationHandle& handle() const { return load_.handle(); }

private:
    VideoClipLoad load_;
};

}  // namespace arbook
