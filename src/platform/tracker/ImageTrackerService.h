#pragma once
// The engine's image tracker and device camera. The backend is chosen when the engine starts (a
// test, or `arbook play --tracker ... --camera ...`, calls Use/UseCamera); until then the tracker
// is a replay tracker without a script (it sees nothing) and the camera has no source.

#include <memory>

#include "platform/core/Engine.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/ImageTracker.h"

namespace arbook {

class ImageTrackerService : public EngineService {
public:
    explicit ImageTrackerService(Engine& engine);
    ~ImageTrackerService() override;

    // The service of the current engine, made on first use.
    static ImageTrackerService& Get();

    ImageTracker& tracker() { return *tracker_; }
    CameraDevice& camera() { return camera_; }

    // Replaces the backend; the old one is destroyed first.
    void Use(std::unique_ptr<ImageTracker> tracker);
    void UseCamera(std::unique_ptr<CameraSource> source);

private:
    std::unique_ptr<ImageTracker> tracker_;
    CameraDevice camera_;
};

}  // namespace arbook
