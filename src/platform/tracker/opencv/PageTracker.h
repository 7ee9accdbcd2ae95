#pragma once
// Follows one recognised page from frame to frame: pyramidal Lucas-Kanade flow on points of the
// page, a RANSAC homography from their fixed reference positions to where they moved, and fresh
// corners when too many were lost. Reports degradation so the tracker can fall back to detection.

#include <vector>

#include <opencv2/core.hpp>

namespace arbook {

class PageTracker {
public:
    // Pyramid settings shared with the tracker, which builds one pyramid a frame for all pages.
    static constexpr int kWindow = 15;
    static constexpr int kLevels = 3;

    // Starts from a detection's correspondences, in the frame `gray`.
    void Begin(int target, const cv::Mat& gray, const std::vector<cv::Point2f>& referencePoints,
               const std::vector<cv::Point2f>& framePoints, const cv::Matx33d& homography, cv::Size referenceSize);
    // Follows the page from the previous frame's pyramid into this one; false when it degraded (the
    // homography then stays where the page was last seen).
    bool Track(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current, const cv::Mat& gray);
    // Puts the page at `homography` (an alignment with its picture): the followed points are
    // anchored on the page anew, and fresh ones found when too few are left.
    void Rebase(const cv::Mat& gray, const cv::Matx33d& homography);

    int target() const { return target_; }
    const cv::Matx33d& homography() const { return homography_; }
    int pointCount() const { return static_cast<int>(framePoints_.size()); }
    // Frames followed since Begin.
    int framesTracked() const { return frames_; }

private:
    void TopUp(const cv::Mat& gray);

    int target_ = -1;
    cv::Size referenceSize_;
    cv::Matx33d homography_;
    std::vector<cv::Point2f> referencePoints_;
    std::vector<cv::Point2f> framePoints_;
    // Frames each point has moved with the page; a new point joins the fit only after
    // kProbation of them (a point found on a hand over the page moves with the hand instead).
    std::vector<int> ages_;
    int startCount_ = 0;
    double startCover_ = 0;  // area of the page (reference pixels) the points covered when found
    int frames_ = 0;
};

}  // namespace arbook
