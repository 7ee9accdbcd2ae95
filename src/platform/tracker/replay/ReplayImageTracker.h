#pragma once
// The deterministic tracker: each update reports what its script says for that update, so
// scenarios and the demo run without a camera. Tracker data files are recorded (and a data set's
// target list read when the file is there) but the script alone decides what is tracked.

#include <map>
#include <string>
#include <vector>

#include "platform/tracker/ImageTracker.h"
#include "platform/tracker/replay/ReplayScript.h"

namespace arbook {

class ReplayImageTracker final : public ImageTracker {
public:
    ReplayImageTracker() = default;
    explicit ReplayImageTracker(ReplayScript script) : script_(std::move(script)) {}

    std::string backendName() const override { return "replay"; }
    void set_script(ReplayScript script) { script_ = std::move(script); }
    const ReplayScript& script() const { return script_; }

    bool Start(int trackerType) override;
    void Stop() override { started_ = false; }
    void Destroy() override;
    bool isStarted() const override { return started_; }

    void AddTrackerData(const std::string& path, bool isAndroidAsset = false) override;
    bool LoadTrackerData() override;
    std::vector<std::string> loadedTargets() const override { return targets_; }
    // Every file passed to a load, in order, and how many loads ran.
    const std::vector<std::string>& loadedFiles() const { return loadedFiles_; }
    int loadCount() const { return loadCount_; }

    void SetTrackingOption(int option) override { option_ = option; }
    int trackingOption() const override { return option_; }

    std::optional<TrackingState> Update() override;
    // Updates answered so far (the script's frame number of the next update).
    long updates() const { return updates_; }

private:
    uint64_t HandleFor(const std::string& name);

    ReplayScript script_;
    bool started_ = false;
    int option_ = TrackingOption::Normal;
    long updates_ = 0;
    int loadCount_ = 0;
    std::vector<std::string> pending_;
    std::vector<std::string> loadedFiles_;
    std::vector<std::string> targets_;
    std::map<std::string, uint64_t> handles_;
};

}  // namespace arbook
