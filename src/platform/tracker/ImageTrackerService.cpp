#include "platform/tracker/ImageTrackerService.h"

#include "platform/tracker/replay/ReplayImageTracker.h"

namespace arbook {

ImageTrackerService::ImageTrackerService(Engine& engine) : tracker_(std::make_unique<ReplayImageTracker>()) {
    tracker_->set_camera(&camera_);
    // The camera frame is read in the input phase, so every Update of the frame sees the same one.
    // The engine clears its hooks before its services, so the hook never outlives this service.
    engine.AddPhaseHook(FramePhase::Input, [this] { camera_.Refresh(); });
}

ImageTrackerService::~ImageTrackerService() {
    if (tracker_) tracker_->Destroy();
    camera_.Stop();
}

ImageTrackerService& ImageTrackerService::Get() { return Engine::Get().Service<ImageTrackerService>(); }

void ImageTrackerService::Use(std::unique_ptr<ImageTracker> tracker) {
    if (tracker_) tracker_->Destroy();
    tracker_ = tracker ? std::move(tracker) : std::make_unique<ReplayImageTracker>();
    tracker_->set_camera(&camera_);
}

void ImageTrackerService::UseCamera(std::unique_ptr<CameraSource> source) { camera_.set_source(std::move(source)); }

}  // namespace arbook
