/*
 * Owns the tracker backend and the camera, and moves found pages' objects along with their
 * targets. The backend sits inside a FollowingTracker: when the driver calls Update, the state
 * comes from the backend, passes through FollowPoses, which moves the registered trackables, and
 * is then returned. ImageTrackable enters and leaves that list through StartFollowing and
 * StopFollowing.
 */
#include "platform/tracker/ImageTrackerService.h"

#include <algorithm>

#include "platform/tracker/ImageTrackable.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

namespace arbook {

namespace {

// Stands between the tracker driver and the backend, so that every state the driver polls also
// moves the found pages' objects to where their targets are now.
class FollowingTracker final : public ImageTracker {
public:
    FollowingTracker(std::unique_ptr<ImageTracker> inner, ImageTrackerService& service, CameraDevice* camera)
        : inner_(std::move(inner)), service_(service) {
        // set_camera is not virtual and each tracker keeps its own pointer, so both need it.
        inner_->set_camera(camera);
        set_camera(camera);
    }
    std::string backendName() const override { return inner_->backendName(); }
    bool Start(int trackerType) override { return inner_->Start(trackerType); }
    void Stop() override { inner_->Stop(); }
    void Destroy() override { inner_->Destroy(); }
    bool isStarted() const override { return inner_->isStarted(); }
    void AddTrackerData(const std::string& path, bool isAndroidAsset) override {
        inner_->AddTrackerData(path, isAndroidAsset);
    }
    bool LoadTrackerData() override { return inner_->LoadTrackerData(); }
    std::vector<std::string> loadedTargets() const override { return inner_->loadedTargets(); }
    void SetTrackingOption(int option) override { inner_->SetTrackingOption(option); }
    int trackingOption() const override { return inner_->trackingOption(); }
    ImageTracker& inner() { return *inner_; }
    std::optional<TrackingState> Update() override {
        auto state = inner_->Update();
        // Without a state the objects stay where the last one put them.
        if (state) service_.FollowPoses(*state);
        return state;
    }

private:
    std::unique_ptr<ImageTracker> inner_;
    ImageTrackerService& service_;
};

}  // namespace

ImageTrackerService::ImageTrackerService(Engine& engine)
    : tracker_(std::make_unique<FollowingTracker>(std::make_unique<ReplayImageTracker>(), *this, &camera_)) {
    // The cast holds because tracker_ is only ever given a FollowingTracker, here and in Use.
    backend_ = &static_cast<FollowingTracker&>(*tracker_).inner();
    // The camera frame is read in the input phase, so every Update of the frame sees the same one.
    // The engine clears its hooks before its services, so the hook never outlives this service.
    engine.AddPhaseHook(FramePhase::Input, [this] { camera_.Refresh(); });
}

ImageTrackerService::~ImageTrackerService() {
    // Done while camera_ still exists: members are destroyed in reverse order, so camera_ goes
    // before tracker_.
    if (tracker_) tracker_->Destroy();
    camera_.Stop();
}

ImageTrackerService& ImageTrackerService::Get() { return Engine::Get().Service<ImageTrackerService>(); }

void ImageTrackerService::Use(std::unique_ptr<ImageTracker> tracker) {
    if (tracker_) tracker_->Destroy();
    // A null tracker falls back to a replay tracker without a script.
    tracker_ = std::make_unique<FollowingTracker>(tracker ? std::move(tracker) : std::make_unique<ReplayImageTracker>(),
                                                  *this, &camera_);
    // Set again because the old pointer led into the wrapper just replaced.
    backend_ = &static_cast<FollowingTracker&>(*tracker_).inner();
}

void ImageTrackerService::StartFollowing(ImageTrackable* trackable) { following_.emplace_back(trackable); }

void ImageTrackerService::StopFollowing(ImageTrackable* trackable) {
    // Sweeps out references to destroyed trackables as well.
    std::erase_if(following_, [trackable](const Ref<ImageTrackable>& r) { return !r || r.get() == trackable; });
}

void ImageTrackerService::FollowPoses(const TrackingState& state) {
    for (auto& ref : following_) {
        ImageTrackable* t = ref.get();
        if (!t) continue;
        // The first valid entry with the target's name wins; when none matches, the object keeps
        // its last pose.
        for (const Trackable& tracked : state.trackingResult().trackables())
            if (tracked.IsValid() && tracked.name() == t->targetName) {
                t->FollowPose(tracked.pose());
                break;
            }
    }
}

void ImageTrackerService::UseCamera(std::unique_ptr<CameraSource> source) { camera_.set_source(std::move(source)); }

}  // namespace arbook
