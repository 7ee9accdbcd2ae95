#pragma once
// The image tracker every backend implements: started for image targets, fed tracker data files
// by path, updated once per frame. Backends: replay (scripted results) and opencv (recognition
// and tracking of page images in camera frames).

#include <optional>
#include <string>
#include <vector>

#include "platform/tracker/TrackingState.h"

namespace arbook {

class CameraDevice;

struct TrackerType {
    static constexpr int ImageTarget = 2;
};

struct TrackingOption {
    static constexpr int Normal = 1;
    // Keeps reporting a page for a short while after it leaves the view.
    static constexpr int Extended = 2;
    // Tracks several pages at once; results list them all.
    static constexpr int Multi = 4;
};

class ImageTracker {
public:
    virtual ~ImageTracker() = default;

    virtual std::string backendName() const = 0;
    // The device whose frames the tracker reads; set by the tracker service.
    void set_camera(CameraDevice* camera) { camera_ = camera; }
    CameraDevice* camera() const { return camera_; }

    // Starts, or resumes after Stop, tracking targets of `trackerType`; false (logged) for a type
    // this backend does not track. Resuming forgets what was tracked before the pause.
    virtual bool Start(int trackerType) = 0;
    // Pauses: Update returns no state until the next Start. Loaded data stays.
    virtual void Stop() = 0;
    // Stops and forgets all loaded data and pending files.
    virtual void Destroy() = 0;
    virtual bool isStarted() const = 0;

    // Queues a tracker data file (a data set's .xml or .dat; the pair is read either way).
    virtual void AddTrackerData(const std::string& path, bool isAndroidAsset = false) = 0;
    // Loads every queued file. A file that fails is logged with its name and the others still
    // load; returns false if any failed.
    virtual bool LoadTrackerData() = 0;
    // Names of every target loaded so far, in load order.
    virtual std::vector<std::string> loadedTargets() const = 0;

    virtual void SetTrackingOption(int option) = 0;
    virtual int trackingOption() const = 0;

    // The tracking state of this frame, or none while stopped or when the camera delivered no
    // frame this engine frame.
    virtual std::optional<TrackingState> Update() = 0;

protected:
    CameraDevice* camera_ = nullptr;
};

}  // namespace arbook
