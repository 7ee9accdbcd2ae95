/*
 * Plays a script back as tracking results. After Start, each Update takes the next frame number,
 * finds the script entry covering it and turns that entry's targets into trackables with a handle
 * and a pose, adding the camera's image if a new one is there. Loading runs beside this:
 * AddTrackerData queues paths and LoadTrackerData drains the queue into the list of target names,
 * which Update does not consult.
 */
#include "platform/tracker/replay/ReplayImageTracker.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/TrackerDataSet.h"

namespace arbook {

bool ReplayImageTracker::Start(int trackerType) {
    if (trackerType != TrackerType::ImageTarget) {
        Log::Error("Image tracker: tracker type " + std::to_string(trackerType) + " is not supported (image targets are type 2)");
        return false;
    }
    started_ = true;
    return true;
}

void ReplayImageTracker::Destroy() {
    started_ = false;
    pending_.clear();
    targets_.clear();
}

void ReplayImageTracker::AddTrackerData(const std::string& path, bool /*isAndroidAsset*/) { pending_.push_back(path); }

bool ReplayImageTracker::LoadTrackerData() {
    ++loadCount_;
    for (auto& path : pending_) {
        loadedFiles_.push_back(path);
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) continue;  // scripted targets need no data
        try {
            for (auto& t : TrackerDataSet::ReadTargetList(path).targets)
                if (std::find(targets_.begin(), targets_.end(), t.name) == targets_.end()) targets_.push_back(t.name);
        } catch (const std::exception& e) {
            Log::Warning(std::string("Replay tracker: ") + e.what());
        }
    }
    pending_.clear();
    return true;
}

// The first name seen gets handle 1, the next new one 2. emplace leaves an existing name's handle
// alone, and Destroy keeps the map, so a name has the same handle for the tracker's whole life.
uint64_t ReplayImageTracker::HandleFor(const std::string& name) {
    auto [it, added] = handles_.emplace(name, handles_.size() + 1);
    return it->second;
}

std::optional<TrackingState> ReplayImageTracker::Update() {
    if (!started_) return std::nullopt;
    // Counts noState frames too, but not calls made while stopped. Neither Stop nor Destroy resets
    // it, so a restarted tracker goes on where the script left off.
    long frame = updates_++;
    const ReplayScript::Entry* entry = script_.Find(frame);
    if (entry && entry->noState) return std::nullopt;
    std::vector<Trackable> tracked;
    if (entry) {
        for (auto& t : entry->tracked) {
            tracked.emplace_back(HandleFor(t.name), t.id, t.name, PoseMatrix(t.position, t.rotation));
            if (option_ != TrackingOption::Multi) break;  // one page at a time unless multi
        }
    }
    CameraFrame image;
    if (camera_ && camera_->hasNewFrame()) image = camera_->currentFrame();
    return TrackingState(frame, TrackingResult(std::move(tracked)), std::move(image));
}

}  // namespace arbook
