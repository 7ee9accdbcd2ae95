#pragma once
// Drives the image tracker in the AR scene: registers every page's trackable by target name,
// loads their tracker data, and each frame turns the tracker's answer into exactly one found when
// a page is first seen and one lost when it leaves the view or another page replaces it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tracker/ARCamera.h"
#include "platform/tracker/CameraBackground.h"
#include "platform/tracker/ImageTrackable.h"
#include "platform/tracker/Trackable.h"
#include "platform/tracker/TrackingResult.h"
#include "platform/tracker/TrackingState.h"

namespace arbook {

class ExperienceControl;

// Target name to trackable, iterated in the order the names were added.
class TrackableMap {
public:
    using Entry = std::pair<std::string, Ref<ImageTrackable>>;
    bool Contains(const std::string& name) const { return Find(name) != nullptr; }
    // The trackable registered under `name`, or null (also when it has been destroyed).
    ImageTrackable* Find(const std::string& name) const;
    void Add(std::string name, ImageTrackable* trackable) {
        entries_.emplace_back(std::move(name), trackable);
    }
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    const Entry* FindEntry(const std::string& name) const;
    std::vector<Entry> entries_;
};

class ImageTargetManager : public ARCamera {
public:
    TrackableMap imageTrackablesMap;
    std::vector<Ref<ExperienceControl>> experiences;
    static inline Ref<ImageTargetManager> Instance;
    Ref<CameraBackground> cameraBackgroundBehaviour;
    Trackable trackable;
    Ref<ImageTrackable> currentlyTargeted;
    TrackingResult trackingResult;
    std::optional<TrackingState> state;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    // Loads the tracker data of every registered trackable, one load per file.
    void AddTrackerData();
    // Every registered page raises TrackingLost; the current page is kept.
    void DisableAllTrackables();
    void SetNormalMode();
    void SetExtendedMode();
    void SetMultiMode();

private:
    void RegisterTrackables();
    void RequestPermissions();

    // A tracked name no trackable is registered under, warned about once while it stays in view.
    std::optional<std::string> unregisteredTarget_;
};

}  // namespace arbook
