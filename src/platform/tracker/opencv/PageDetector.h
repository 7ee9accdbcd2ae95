#pragma once
// Recognition: frame features matched through one index per channel over every loaded target,
// votes per target, then a RANSAC homography for each of the best-voted few, a guided second
// pass, alignment with the page image, and a refusal rule: a page is reported only when enough
// correspondences agree on a plausible outline and the page's picture agrees with the frame
// there. "Not found" is preferred to a wrong pose.

#include <opencv2/core.hpp>
#include <vector>

#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/opencv/PageAligner.h"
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
        double agreement = 0;  // share of the page's textured cells in view that match the frame
        std::vector<cv::Point2f> referencePoints;  // correspondences to start following the page from
        std::vector<cv::Point2f> framePoints;
    };
    // A camera frame as recognition sees it: its image on each channel a loaded target uses, and
    // their features.
    struct Frame {
        cv::Size size;
        cv::Mat images[PageFeatures::kChannels];
        PageFeatures::Frame features[PageFeatures::kChannels];
    };

    // Indexes the targets (replacing what was indexed before). The targets must outlive the
    // detector or the next Load.
    void Load(const std::vector<const TrackerDataSet::Target*>& targets);
    int targetCount() const { return static_cast<int>(targets_.size()); }
    bool usesChannel(PageFeatures::Channel c) const { return channelUsed_[int(c)]; }

    // The channel images of a BGR or grey frame (`grey` may be given when it is at hand) and,
    // when `features` is true, their features.
    Frame Describe(const cv::Mat& image, const cv::Mat& grey = {}, bool features = true) const;
    // The frame's features and those measured again at half its resolution, its images kept for the
    // checks: where a camera out of focus leaves few corners that match at the frame's own
    // resolution, at half of it the blur spans half as many pixels and the page's coarse shapes
    // give corners.
    Frame Coarser(const Frame& frame) const;
    // True when the frame looks out of focus: its detail of 2-4 px is weak next to its detail of
    // 4-8 px.
    static bool LooksBlurred(const Frame& frame);
    // Pages found in the frame, best first, at most `maxResults`; targets in `skip` are ignored.
    // When nothing is found in a frame out of focus, its coarser features get a second look.
    std::vector<Detection> Detect(const Frame& frame, int maxResults = 1,
                                  const std::vector<int>& skip = {}) const;
    std::vector<Detection> Detect(const cv::Mat& image, int maxResults = 1) const {
        return Detect(Describe(image), maxResults);
    }

    // The four page corners in the frame (top-left, top-right, bottom-right, bottom-left).
    std::vector<cv::Point2f> Corners(int target, const cv::Matx33d& homography) const;
    // True when the outline of the page under `homography` is a page a camera can see.
    bool PlausibleOutline(int target, const cv::Matx33d& homography, cv::Size frameSize) const;
    // Alignment and the agreement check of a followed page (see PageAligner).
    PageAligner::Result Align(int target, const Frame& frame, const cv::Matx33d& homography) const;
    PageAligner::Result Check(int target, const Frame& frame, const cv::Matx33d& homography) const;
    // True when an aligned page agrees with the frame well enough to be believed.
    static bool Believable(const PageAligner::Result& r);
    // True when a page followed a moment ago agrees with the frame well enough to be kept: less
    // than Believable asks, since it was there (a hand may cover part of it).
    static bool StillThere(const PageAligner::Result& r);
    // True when enough of the page is in view to judge and almost none of it agrees: the page has
    // gone (a followed page covered by a hand still agrees where it shows).
    static bool Gone(const PageAligner::Result& r);

private:
    std::vector<Detection> Search(const Frame& frame, int maxResults, const std::vector<int>& skip) const;
    bool Verify(int target, const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img,
                const Frame& frame, Detection& out) const;

    std::vector<const TrackerDataSet::Target*> targets_;
    std::vector<std::vector<cv::Point2f>> points_;  // per target, keypoints of every level in order
    std::vector<std::vector<float>> angles_;        // their orientations (degrees)
    std::vector<std::vector<float>> logSizes_;      // and log2 of their sizes (reference pixels)
    std::vector<cv::Mat> descriptors_;              // per target, rows in the same order
    bool channelUsed_[PageFeatures::kChannels] = {};
    TargetIndex index_[PageFeatures::kChannels];
    PageAligner aligner_;
};

}  // namespace arbook
