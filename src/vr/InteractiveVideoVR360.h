#pragma once
// A picture frame inside a VR scene (the lab hub) that leads into the 360 video scene with the
// clip it holds: a title, a thumbnail, and an outline that turns white while gazed at.

#include <memory>
#include <string>

#include "gaze/InteractiveItem.h"
#include "platform/media/video/VideoClip.h"
#include "platform/render/Sprite.h"

namespace arbook {

class Image;
class Text;
class VideoExperienceVR360;

class InteractiveVideoVR360 : public InteractiveItem {
public:
    std::shared_ptr<VideoClip> videoClip;
    float CorrectiveRotation = 0;
    Ref<Text> title;
    Ref<Image> outline;
    Ref<Image> uiThumbnail;
    Ref<VideoExperienceVR360> videoExperience;

    void Awake() override {}
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;

    void SetPageExperience(VideoExperienceVR360* experience);
    void SetVideoClip(std::shared_ptr<VideoClip> clip) { videoClip = std::move(clip); }
    // Without a sprite the thumbnail is hidden.
    void SetThumbnail(std::shared_ptr<Sprite> sprite);
    void SetTitle(const std::string& word);
};

}  // namespace arbook
