#pragma once
// The targets tracked in one frame, in the backend's order.

#include <vector>

#include "platform/tracker/Trackable.h"

namespace arbook {

class TrackingResult {
public:
    TrackingResult() = default;
    explicit TrackingResult(std::vector<Trackable> tracked) : tracked_(std::move(tracked)) {}

    // The first target tracked in this frame, or an invalid trackable when none is.
    const Trackable& trackable() const {
        static const Trackable none;
        return tracked_.empty() ? none : tracked_.front();
    }
    const std::vector<Trackable>& trackables() const { return tracked_; }

private:
    std::vector<Trackable> tracked_;
};

}  // namespace arbook
