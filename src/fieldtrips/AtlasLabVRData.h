#pragma once
// The lab hub's content (a data asset): the 360 videos its picture frames lead to, in frame order,
// each with a thumbnail and a title.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/media/video/VideoClip.h"
#include "platform/render/Sprite.h"

namespace arbook {

struct VideoData {
    std::shared_ptr<VideoClip> videoClip;
    std::shared_ptr<Sprite> thumbnail;
    std::string title;

    // A frame can show it: it has a clip and a thumbnail.
    bool IsValid() const { return videoClip && thumbnail; }
};

class AtlasLabVRData : public Object {
public:
    std::vector<VideoData> videos;
};

}  // namespace arbook
