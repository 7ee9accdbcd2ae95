#pragma once
// The phone's gyroscope on this host. In each frame's device refresh it sets the attitude of
// Input::gyro() from the head: a scripted head path (headless runs), plus what the mouse dragged
// in a window (left button held: right and down turn the head right and down), as desktop VR
// previews look around. Like the phone's sensor, it reports only while Input::gyro() is enabled,
// and only once it has a head to follow (a path, even an empty one, or a drag).

#include "platform/core/Engine.h"
#include "platform/device/HeadPose.h"

namespace arbook {

class GyroscopeService : public EngineService {
public:
    // Degrees the head turns for one pixel of mouse drag.
    static constexpr float kDegreesPerPixel = 0.2f;

    explicit GyroscopeService(Engine& engine);
    ~GyroscopeService() override;

    // Reports the path's poses from now on; an empty path holds the head still, looking ahead.
    void UseHeadPath(HeadPath path) {
        path_ = std::move(path);
        reporting_ = true;
    }
    // The pose the gyroscope reported last (the path's, turned by the mouse).
    const HeadPose& pose() const { return pose_; }

private:
    void Refresh();

    Engine& engine_;
    int hook_ = 0;
    HeadPath path_;
    bool reporting_ = false;
    HeadPose mouse_;
    HeadPose pose_;
};

}  // namespace arbook
