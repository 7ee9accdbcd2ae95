#pragma once
// The engine's image tracker and device camera. The backend is chosen when the engine starts (a
// test, or `arbook play --tracker ... --camera ...`, calls Use/UseCamera); until then the tracker
// is a replay tracker without a script (it sees nothing) and the camera has no source.

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/ImageTracker.h"

namespace arbook {

class ImageTrackable;

class ImageTrackerService : public EngineService {
public:
    explicit ImageTrackerService(Engine& engine);
    ~ImageTrackerService() override;

    // The service of the current engine, made on first use.
    static ImageTrackerService& Get();

    // What the tracker driver polls: the backend, with found pages following their targets.
    ImageTracker& tracker() { return *tracker_; }
    // The backend itself.
    ImageTracker& backend() { return *backend_; }
    CameraDevice& camera() { return camera_; }

    // Replaces the backend; the old one is destroyed first.
    void Use(std::unique_ptr<ImageTracker> tracker);
    void UseCamera(std::unique_ptr<CameraSource> source);

    // Found trackables whose objects follow their target's pose in every later state, until lost.
    void StartFollowing(ImageTrackable* trackable);
    void StopFollowing(ImageTrackable* trackable);
    void FollowPoses(const TrackingState& state);

private:
    std::vector<Ref<ImageTrackable>> following_;
    std::unique_ptr<ImageTracker> tracker_;
    ImageTracker* backend_ = nullptr;
    CameraDevice camera_;
};

}  // namespace arbook
