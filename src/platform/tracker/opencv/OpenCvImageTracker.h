#pragma once
// The tracker that sees: recognises loaded pages in camera frames (PageDetector), follows them
// frame to frame with optical flow (PageTracker) and falls back to recognition when following
// degrades. Poses come from each page's homography and the frame's intrinsics.
//   normal:   one page at a time;
//   extended: as normal, and a page that is lost is still reported at its last pose for a short
//             while (so a page briefly out of view or blurred does not flicker);
//   multi:    up to kMaxMultiPages pages; recognition of further pages runs every few frames.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/ImageTracker.h"
#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageTracker.h"

namespace arbook {

class OpenCvImageTracker final : public ImageTracker {
public:
    struct Statistics {
        long frames = 0;         // frames processed
        long detections = 0;     // frames on which recognition ran
        long trackedFrames = 0;  // frames on which a page was followed by flow
        long redetections = 0;   // recognitions that ran because a followed page was lost
        long realignments = 0;   // followed pages put back on their picture
    };

    static constexpr int kMaxMultiPages = 4;
    static constexpr int kMultiDetectInterval = 10;  // frames between searches for more pages
    static constexpr int kExtendedHoldFrames = 30;   // half a second at 60 fps
    // A followed page is checked against its picture every this many frames: more often corrects
    // drift sooner and notices a page taken away sooner, at the cost of an alignment each time.
    static constexpr int kCheckInterval = 15;
    // Smaller frames cannot show a page well enough to recognise it.
    static constexpr int kMinFrameWidth = 64;
    static constexpr int kMinFrameHeight = 48;

    OpenCvImageTracker();
    ~OpenCvImageTracker() override;

    std::string backendName() const override { return "opencv"; }
    bool Start(int trackerType) override;
    void Stop() override;
    void Destroy() override;
    bool isStarted() const override { return started_; }

    void AddTrackerData(const std::string& path, bool isAndroidAsset = false) override;
    bool LoadTrackerData() override;
    std::vector<std::string> loadedTargets() const override;

    void SetTrackingOption(int option) override;
    int trackingOption() const override { return option_; }

    std::optional<TrackingState> Update() override;
    // Processes one frame directly (what Update does with the camera's frame).
    TrackingState ProcessFrame(const CameraFrame& frame);

    const Statistics& statistics() const { return stats_; }
    const PageDetector& detector() const { return detector_; }
    const TrackerDataSet::Target& target(int i) const { return *targets_[i]; }

private:
    struct Held {
        int target;
        Trackable last;
        int framesLeft;
    };
    void ResetTracks();
    Trackable Report(int target, const cv::Matx33d& h, const CameraIntrinsics& k, bool& ok) const;

    bool started_ = false;
    int option_ = TrackingOption::Normal;
    long updates_ = 0;
    std::vector<std::string> pending_;
    std::vector<std::string> loadedFiles_;
    std::deque<TrackerDataSet> dataSets_;                 // stable addresses for targets_
    std::vector<const TrackerDataSet::Target*> targets_;
    PageDetector detector_;
    std::vector<PageTracker> tracks_;
    std::vector<Held> held_;
    std::vector<cv::Mat> previousPyramid_;
    Statistics stats_;
    bool warnedBadFrame_ = false;  // a bad camera is reported once, not every frame
};

}  // namespace arbook
