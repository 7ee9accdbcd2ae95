#pragma once
// What the tracker knows after one frame: its result and the camera frame it looked at (empty
// when the backend ran without a camera).

#include "platform/tracker/CameraFrame.h"
#include "platform/tracker/TrackingResult.h"

namespace arbook {

class TrackingState {
public:
    TrackingState() = default;
    TrackingState(long frameIndex, TrackingResult result, CameraFrame frame = {})
        : frameIndex_(frameIndex), result_(std::move(result)), frame_(std::move(frame)) {}

    const TrackingResult& trackingResult() const { return result_; }
    const CameraFrame& cameraFrame() const { return frame_; }
    // Counts the tracker's updates since it was first started.
    long frameIndex() const { return frameIndex_; }

private:
    long frameIndex_ = 0;
    TrackingResult result_;
    CameraFrame frame_;
};

}  // namespace arbook
