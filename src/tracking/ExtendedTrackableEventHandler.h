#pragma once
// A page's image trackable that relays the tracker's notifications as the events TrackingFound
// and TrackingLost, to which the page's ExperienceControl subscribes.

#include "platform/tracker/ImageTrackable.h"
#include "tracking/MulticastEvent.h"

namespace arbook {

class ExtendedTrackableEventHandler : public ImageTrackable {
public:
    MulticastEvent TrackingFound;
    MulticastEvent TrackingLost;

    // The target's preview image must never be drawn over the camera picture.
    void Start() override;

    void TrackFail() override;
    void TrackSuccess(const std::string& id, const std::string& name, const Mat4& pose) override;
};

}  // namespace arbook
