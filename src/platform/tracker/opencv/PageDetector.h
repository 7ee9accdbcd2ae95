#pragma once
// Recognition: frame features matched through one index over every loaded target, votes per
// target, then RANSAC homographies for the best-voted few, a guided second pass for accuracy, and
// a refusal rule (enough inliers, a large enough share of the votes, a plausible page outline)
// that keeps false positives out.

#include <vector>

#include <opencv2/core.hpp>

#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/TargetIndex.h"

namespace arbook {

class PageDetector {
public:
    struct Detection {
        int target = -1;
        cv::Matx33d homography;  // reference pixels -> frame pixels
        int inliers = 0;
        int votes = 0;
        std::vector<cv::Point2f> referencePoints;  // the inlier correspondences
        std::vector<cv::Point2f> framePoints;
    };

    // Indexes the targets (replacing what was indexed before). The targets must outlive the
    // detector or the next Load.
    void Load(const std::vector<const TrackerDataSet::Target*>& targets);
    int targetCount() const { return static_cast<int>(targets_.size()); }

    // Pages found in the frame, best first, at most `maxResults`; targets in `skip` are ignored.
    std::vector<Detection> Detect(const PageFeatures::Frame& frame, cv::Size frameSize, int maxResults = 1,
                                  const std::vector<int>& skip = {}) const;

    // The four page corners in the frame (top-left, top-right, bottom-right, bottom-left).
    std::vector<cv::Point2f> Corners(int target, const cv::Matx33d& homography) const;
    // True when the outline of the page under `homography` is a page a camera can see.
    bool PlausibleOutline(int target, const cv::Matx33d& homography, cv::Size frameSize) const;

    // Sharpens `homography` by aligning the page image with the frame (optical flow between
    // the page and the frame warped onto it). False, leaving it unchanged, when it cannot.
    bool Refine(int target, const cv::Mat& gray, cv::Matx33d& homography) const;

private:
    bool Verify(int target, const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img,
                const PageFeatures::Frame& frame, cv::Size frameSize, Detection& out) const;

    std::vector<const TrackerDataSet::Target*> targets_;
    std::vector<std::vector<cv::Point2f>> points_;  // per target, keypoints of every level in order
    std::vector<cv::Mat> descriptors_;              // per target, rows in the same order
    // Page images decoded for refinement, with their corners; the pages refined last are kept.
    struct Decoded {
        int target = -1;
        cv::Mat image;
        std::vector<cv::Point2f> corners;
    };
    const Decoded* Decode(int target) const;  // not thread-safe: detection runs on one thread
    static constexpr size_t kDecodedPages = 8;
    mutable std::vector<Decoded> decoded_;  // most recent last
    TargetIndex index_;
};

}  // namespace arbook
