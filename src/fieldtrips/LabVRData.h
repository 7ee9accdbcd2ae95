#pragma once
// One lab experiment to watch in the lab video scene: the address of its video and the timeline
// that plays alongside it. The lab portal on a page chooses it (a data asset).

#include <memory>
#include <string>

#include "platform/core/Object.h"
#include "platform/timeline/TimelineAsset.h"

namespace arbook {

class LabVRData : public Object {
public:
    std::string videoPath;
    std::shared_ptr<TimelineAsset> screen;

    const std::string& VideoPath() const { return videoPath; }
    const std::shared_ptr<TimelineAsset>& Screen() const { return screen; }
};

}  // namespace arbook
