/*
 * Turns camera frames into a list of recognised pages with their poses. Data files are queued,
 * then loaded, and their targets handed to the detector; from there on a page is known by its
 * index in targets_, which detector, tracks and held pages share. ProcessFrame follows the current
 * tracks, searches for pages if there is room, computes poses, and in extended mode fills a gap
 * with a remembered pose. The previous frame's image pyramid links one call to the next, so it is
 * cleared together with the tracks whenever that link is broken.
 */
#include "platform/tracker/opencv/OpenCvImageTracker.h"

#include <algorithm>
#include <filesystem>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "platform/core/Log.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PlanarPose.h"

namespace arbook {

OpenCvImageTracker::OpenCvImageTracker() = default;
OpenCvImageTracker::~OpenCvImageTracker() = default;

// A refused type leaves the tracker as it was, and starting one that already runs keeps its
// tracks.
bool OpenCvImageTracker::Start(int trackerType) {
    if (trackerType != TrackerType::ImageTarget) {
        Log::Error("Image tracker: tracker type " + std::to_string(trackerType) + " is not supported (image targets are type 2)");
        return false;
    }
    if (!started_) ResetTracks();  // frames skipped while paused: what was followed is stale
    started_ = true;
    return true;
}

void OpenCvImageTracker::Stop() { started_ = false; }

void OpenCvImageTracker::Destroy() {
    started_ = false;
    ResetTracks();
    pending_.clear();
    loadedFiles_.clear();
    // targets_ points into dataSets_, so the pointers are dropped and the detector emptied before
    // the data sets are freed.
    targets_.clear();
    detector_.Load({});
    dataSets_.clear();
}

void OpenCvImageTracker::ResetTracks() {
    tracks_.clear();
    held_.clear();
    previousPyramid_.clear();
}

// Only queues the path; LoadTrackerData does the work and reports problems.
void OpenCvImageTracker::AddTrackerData(const std::string& path, bool /*isAndroidAsset*/) { pending_.push_back(path); }

// One bad file does not stop the others: they are loaded, and the result is still false. The queue
// is emptied either way, so a failed file must be added again to be retried, which works because
// it was not noted as loaded.
bool OpenCvImageTracker::LoadTrackerData() {
    bool ok = true, changed = false;
    for (auto& path : pending_) {
        std::filesystem::path p(path);
        // Different spellings of one data set share a key: "a/../pages.dat" and "pages.xml" both
        // become "pages.xml", and the second is skipped.
        std::string key = std::filesystem::path(p).replace_extension(".xml").lexically_normal().string();
        if (std::find(loadedFiles_.begin(), loadedFiles_.end(), key) != loadedFiles_.end()) continue;
        try {
            dataSets_.push_back(TrackerDataSet::Load(path));
        } catch (const std::exception& e) {
            Log::Error(std::string("Cannot load tracker data: ") + e.what());
            ok = false;
            continue;
        }
        loadedFiles_.push_back(key);
        for (auto& t : dataSets_.back().targets()) {
            bool duplicate = std::any_of(targets_.begin(), targets_.end(), [&](auto* o) { return o->info.name == t.info.name; });
            if (duplicate) {
                Log::Warning("Tracker data " + key + ": target " + t.info.name + " is already loaded; the first one is kept");
                continue;
            }
            // New targets go at the end, so indices already given out keep their meaning.
            targets_.push_back(&t);
            changed = true;
        }
    }
    pending_.clear();
    if (changed) {
        // Existing tracks and held pages are dropped, and pages are found afresh with the reloaded
        // detector.
        ResetTracks();
        detector_.Load(targets_);
    }
    return ok;
}

std::vector<std::string> OpenCvImageTracker::loadedTargets() const {
    std::vector<std::string> names;
    for (auto* t : targets_) names.push_back(t->info.name);
    return names;
}

void OpenCvImageTracker::SetTrackingOption(int option) {
    if (option != TrackingOption::Normal && option != TrackingOption::Extended && option != TrackingOption::Multi) {
        Log::Warning("Image tracker: unknown tracking option " + std::to_string(option) + "; normal is used");
        option = TrackingOption::Normal;
    }
    // Leaving multi mode keeps the first track, so that page goes on without a new search.
    if (option != TrackingOption::Multi && tracks_.size() > 1) tracks_.resize(1);
    if (option != TrackingOption::Extended) held_.clear();
    option_ = option;
}

// Gives nothing while stopped, without a camera or when no new frame has come, so a camera frame
// is not processed twice just because the engine runs faster.
std::optional<TrackingState> OpenCvImageTracker::Update() {
    if (!started_ || !camera_ || !camera_->hasNewFrame()) return std::nullopt;
    return ProcessFrame(camera_->currentFrame());
}

// ok tells whether the homography yielded a pose; when it is false the caller drops the result.
Trackable OpenCvImageTracker::Report(int target, const cv::Matx33d& h, const CameraIntrinsics& k, bool& ok) const {
    const auto& t = *targets_[target];
    PageGeometry page{t.referenceWidth, t.referenceHeight, t.info.width, t.info.height};
    Mat4 pose;
    ok = PlanarPose::FromHomography(h, page, k, pose);
    // The handle is the target index plus one, so it is not 0 for a real page; the extended mode
    // below subtracts the one again.
    Trackable trackable(uint64_t(target) + 1, t.info.id, t.info.name, pose);
    auto c = detector_.Corners(target, h);
    trackable.set_imageCorners({Vec2(c[0].x, c[0].y), Vec2(c[1].x, c[1].y), Vec2(c[2].x, c[2].y), Vec2(c[3].x, c[3].y)});
    return trackable;
}

TrackingState OpenCvImageTracker::ProcessFrame(const CameraFrame& frame) {
    // Counts calls, refused frames included, and is separate from the camera's own frame index. It
    // also times the extra searches in multi mode.
    long index = updates_++;
    ++stats_.frames;
    if (frame.empty()) return TrackingState(index, TrackingResult(), frame);
    const cv::Mat& image = frame.image;
    // A frame refused here returns no pages but leaves tracks and the previous pyramid alone, so
    // following can resume with the next good frame.
    if (image.depth() != CV_8U || (image.channels() != 1 && image.channels() != 3 && image.channels() != 4) ||
        image.cols < kMinFrameWidth || image.rows < kMinFrameHeight) {
        if (!warnedBadFrame_)
            Log::Error("Image tracker: camera frame " + std::to_string(frame.index) + " is " + std::to_string(image.cols) + "x" +
                       std::to_string(image.rows) + " with " + std::to_string(image.channels()) +
                       " channels of depth " + std::to_string(image.depth()) + "; frames must be 8-bit grey, BGR or BGRA and at least " +
                       std::to_string(kMinFrameWidth) + "x" + std::to_string(kMinFrameHeight));
        warnedBadFrame_ = true;
        return TrackingState(index, TrackingResult(), frame);
    }
    cv::Mat gray = PageFeatures::ToGray(frame.image);
    std::vector<cv::Mat> pyramid;
    cv::buildOpticalFlowPyramid(gray, pyramid, cv::Size(PageTracker::kWindow, PageTracker::kWindow), PageTracker::kLevels);
    // Flow compares two pictures of equal size. After a reset or a change of camera size there is
    // no such pair, so the tracks go and the search below starts over.
    if (previousPyramid_.empty() || previousPyramid_[0].size() != gray.size()) tracks_.clear();

    // Follow what was seen. Now and then, and whenever following degrades, the page is aligned
    // with its picture where it was last seen: that takes out the drift optical flow gathers,
    // keeps a page the flow loses for a frame (motion blur, a hand passing), and drops a page whose
    // picture is no longer there.
    PageDetector::Frame channels;  // the frame on each channel, made when first needed
    auto view = [&]() -> const PageDetector::Frame& {
        if (channels.size.area() == 0) channels = detector_.Describe(frame.image, gray, false);
        return channels;
    };
    bool lostOne = false;
    std::vector<PageTracker> kept;
    for (auto& track : tracks_) {
        bool followed = track.Track(previousPyramid_, pyramid, gray) &&
                        detector_.PlausibleOutline(track.target(), track.homography(), gray.size());
        // Alignment has three outcomes. A good match replaces the flow's result and can rescue a
        // page the flow lost. A clear sign that the picture is gone drops a page even if the flow
        // was content. Anything between leaves the flow's verdict standing. With an interval of
        // 15, a page followed without trouble is checked at 15, 30, 45 frames and so on.
        if (!followed || track.framesTracked() % kCheckInterval == 0) {
            auto r = detector_.Align(track.target(), view(), track.homography());
            if (r.converged && PageDetector::StillThere(r) && detector_.PlausibleOutline(track.target(), r.homography, gray.size())) {
                track.Rebase(gray, r.homography);
                ++stats_.realignments;
                followed = true;
            } else if (followed && PageDetector::Gone(r)) {
                followed = false;
            }
        }
        if (followed) {
            kept.push_back(std::move(track));
        } else {
            lostOne = true;
        }
    }
    tracks_.swap(kept);
    if (!tracks_.empty()) ++stats_.trackedFrames;

    // Look for pages when none is followed, and in multi mode now and then for more.
    int capacity = option_ == TrackingOption::Multi ? kMaxMultiPages : 1;
    // In multi mode with 2 of 4 pages followed, a search runs when index is 10, 20 and so on, and
    // asks for at most 2 more. With no page followed it runs on each usable frame.
    bool search = tracks_.empty() || (int(tracks_.size()) < capacity && index % kMultiDetectInterval == 0);
    if (search && !targets_.empty()) {
        ++stats_.detections;
        if (lostOne) ++stats_.redetections;
        // Pages already followed are excluded, or the detector could report one again and it would
        // get a second track.
        std::vector<int> skip;
        for (auto& t : tracks_) skip.push_back(t.target());
        for (auto& d : detector_.Detect(detector_.Describe(frame.image, gray), capacity - int(tracks_.size()), skip)) {
            PageTracker track;
            const auto& t = *targets_[d.target];
            track.Begin(d.target, gray, d.referencePoints, d.framePoints, d.homography,
                        cv::Size(t.referenceWidth, t.referenceHeight));
            tracks_.push_back(std::move(track));
        }
    }
    // Replaced only after the tracks have used the old one. It is kept even when nothing is
    // followed, because a track begun on this frame needs this picture for its first step.
    previousPyramid_ = std::move(pyramid);

    std::vector<Trackable> tracked;
    std::vector<PageTracker> posed;
    for (auto& track : tracks_) {
        bool ok = false;
        Trackable t = Report(track.target(), track.homography(), frame.intrinsics, ok);
        // A page without a valid pose also loses its track, so in normal mode the next frame
        // searches again instead of following a bad outline.
        if (!ok) continue;
        tracked.push_back(t);
        posed.push_back(std::move(track));
    }
    tracks_.swap(posed);

    if (option_ == TrackingOption::Extended) {
        // Pages seen now leave the held list; pages just lost join it with their last pose.
        std::vector<Held> stillHeld;
        for (auto& h : held_) {
            bool seen = std::any_of(tracks_.begin(), tracks_.end(), [&](auto& t) { return t.target() == h.target; });
            // A page starts with 31 and is counted down from the first frame it is missing: 30, 29
            // and on to 1, then dropped at 0, which makes 30 held frames.
            if (!seen && --h.framesLeft > 0) stillHeld.push_back(h);
        }
        held_.swap(stillHeld);
        for (auto& t : tracked) {
            int target = int(t.nativeHandle()) - 1;
            auto it = std::find_if(held_.begin(), held_.end(), [&](auto& h) { return h.target == target; });
            if (it != held_.end()) held_.erase(it);
            // Added at the end, so the back of the list is the page seen most recently.
            held_.push_back({target, t, kExtendedHoldFrames + 1});
        }
        // A held pose is reported only when no page is seen, and then just the latest one, which
        // keeps the result to one page at a time.
        if (tracked.empty() && !held_.empty()) tracked.push_back(held_.back().last);
    }
    return TrackingState(index, TrackingResult(std::move(tracked)), frame);
}

}  // namespace arbook
