#include "platform/tracker/opencv/PageTracker.h"

#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace arbook {

namespace {
// Points followed per page: enough for a steady homography, few enough for the frame budget.
constexpr int kMaxPoints = 70;
constexpr int kGridCells = 8;
// Under this many surviving points the page is lost and detection takes over.
constexpr int kMinPoints = 12;
// Refill the page's points when fewer than this share of the start count remain.
constexpr double kTopUpShare = 0.6;
constexpr double kRansacThreshold = 3.0;  // pixels
// Frames a new point must move with the page before it helps to place the page.
constexpr int kProbation = 3;
// Points covering less than this share of what they covered when the page was found move it
// without changing its perspective.
constexpr double kMinCover = 0.5;
// Nor does it while less than this share of the page (at its last pose) is inside the frame: the
// points then span only the part in view, and a fit to them extrapolates the rest.
constexpr double kMinInView = 0.5;
// Points closer than this to the frame's edge are not followed, nor found anew: the flow window
// reaches past the frame there, into replicated border pixels, and a line of the page cut by the
// edge looks like a corner that slides along the edge as the page moves.
constexpr float kEdgeMargin = PageTracker::kWindow / 2 + 1;  // pixels
// A flow step whose error exceeds this is a point that slid off its feature.
constexpr float kMaxFlowError = 30.0f;
const cv::TermCriteria kFlowCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 12, 0.03);

// Keeps at most `limit` points, spread over a grid of the reference page.
double Cover(const std::vector<cv::Point2f>& points) {
    if (points.size() < 3) return 0;
    std::vector<cv::Point2f> hull;
    cv::convexHull(points, hull);
    return cv::contourArea(hull);
}

// Share of the page at `h` that lies inside the frame.
double InView(const cv::Matx33d& h, cv::Size page, cv::Size frame) {
    std::vector<cv::Point2f> outline{
        {0, 0}, {float(page.width), 0}, {float(page.width), float(page.height)}, {0, float(page.height)}},
        quad;
    cv::perspectiveTransform(outline, quad, cv::Matx33f(h));
    double area = std::abs(cv::contourArea(quad));
    if (area <= 0 || !cv::isContourConvex(quad)) return 0;
    std::vector<cv::Point2f> box{
        {0, 0}, {float(frame.width), 0}, {float(frame.width), float(frame.height)}, {0, float(frame.height)}},
        inside;
    return cv::intersectConvexConvex(quad, box, inside) / area;
}

void Spread(std::vector<cv::Point2f>& ref, std::vector<cv::Point2f>& img, cv::Size refSize, size_t limit) {
    if (ref.size() <= limit) return;
    std::vector<std::vector<size_t>> cells(kGridCells * kGridCells);
    for (size_t i = 0; i < ref.size(); ++i) {
        int cx = std::clamp(int(ref[i].x * kGridCells / refSize.width), 0, kGridCells - 1);
        int cy = std::clamp(int(ref[i].y * kGridCells / refSize.height), 0, kGridCells - 1);
        cells[cy * kGridCells + cx].push_back(i);
    }
    std::vector<cv::Point2f> r, m;
    for (size_t round = 0; r.size() < limit; ++round) {
        bool any = false;
        for (auto& c : cells) {
            if (round >= c.size() || r.size() >= limit) continue;
            any = true;
            r.push_back(ref[c[round]]);
            m.push_back(img[c[round]]);
        }
        if (!any) break;
    }
    ref.swap(r);
    img.swap(m);
}
}  // namespace

void PageTracker::Begin(int target, const cv::Mat& gray, const std::vector<cv::Point2f>& referencePoints,
                        const std::vector<cv::Point2f>& framePoints, const cv::Matx33d& homography, cv::Size referenceSize) {
    target_ = target;
    referenceSize_ = referenceSize;
    homography_ = homography;
    referencePoints_ = referencePoints;
    framePoints_ = framePoints;
    Spread(referencePoints_, framePoints_, referenceSize_, kMaxPoints);
    // Each keypoint's own reference position carries its detector noise; the homography fitted to
    // all of them averages it out, so the followed points are anchored through it instead.
    if (!framePoints_.empty()) cv::perspectiveTransform(framePoints_, referencePoints_, cv::Matx33f(homography_.inv()));
    ages_.assign(framePoints_.size(), kProbation);  // matched to the page, not merely found on it
    if (int(framePoints_.size()) < kMaxPoints / 2) TopUp(gray);
    startCount_ = int(framePoints_.size());
    startCover_ = Cover(referencePoints_);
    frames_ = 0;
}

void PageTracker::Rebase(const cv::Mat& gray, const cv::Matx33d& homography) {
    homography_ = homography;
    if (!framePoints_.empty()) cv::perspectiveTransform(framePoints_, referencePoints_, cv::Matx33f(homography_.inv()));
    if (int(framePoints_.size()) < kMaxPoints / 2) TopUp(gray);
    startCount_ = int(framePoints_.size());
}

void PageTracker::TopUp(const cv::Mat& gray) {
    std::vector<cv::Point2f> outline{{0, 0},
                                     {float(referenceSize_.width), 0},
                                     {float(referenceSize_.width), float(referenceSize_.height)},
                                     {0, float(referenceSize_.height)}},
        quad;
    cv::perspectiveTransform(outline, quad, cv::Matx33f(homography_));
    cv::Mat mask = cv::Mat::zeros(gray.size(), CV_8U);
    std::vector<cv::Point> poly;
    for (auto& p : quad) poly.emplace_back(cvRound(p.x), cvRound(p.y));
    cv::fillConvexPoly(mask, poly, cv::Scalar(255));
    for (auto& p : framePoints_) cv::circle(mask, p, 6, cv::Scalar(0), -1);
    const int edge = int(std::ceil(kEdgeMargin));
    cv::rectangle(mask, cv::Rect(0, 0, mask.cols, mask.rows), cv::Scalar(0), 2 * edge);
    std::vector<cv::Point2f> corners;
    int want = kMaxPoints - int(framePoints_.size());
    if (want <= 0) return;
    cv::goodFeaturesToTrack(gray, corners, want, 0.02, 8, mask, 5);
    if (corners.empty()) return;
    std::vector<cv::Point2f> ref;
    cv::perspectiveTransform(corners, ref, cv::Matx33f(homography_.inv()));
    framePoints_.insert(framePoints_.end(), corners.begin(), corners.end());
    referencePoints_.insert(referencePoints_.end(), ref.begin(), ref.end());
    ages_.insert(ages_.end(), corners.size(), 0);
}

bool PageTracker::Track(const std::vector<cv::Mat>& previous, const std::vector<cv::Mat>& current, const cv::Mat& gray) {
    if (framePoints_.size() < size_t(kMinPoints)) return false;
    std::vector<cv::Point2f> next;
    std::vector<uchar> status;
    std::vector<float> error;
    cv::calcOpticalFlowPyrLK(previous, current, framePoints_, next, status, error, cv::Size(kWindow, kWindow), kLevels,
                             kFlowCriteria);
    std::vector<cv::Point2f> ref, img;
    std::vector<int> age;
    for (size_t i = 0; i < next.size(); ++i) {
        if (!status[i] || error[i] > kMaxFlowError) continue;
        if (next[i].x < kEdgeMargin || next[i].y < kEdgeMargin || next[i].x >= gray.cols - kEdgeMargin ||
            next[i].y >= gray.rows - kEdgeMargin)
            continue;
        ref.push_back(referencePoints_[i]);
        img.push_back(next[i]);
        age.push_back(ages_[i]);
    }
    // The fit from the points that have proven themselves, when there are enough of them.
    std::vector<cv::Point2f> fitRef, fitImg;
    for (size_t i = 0; i < ref.size(); ++i)
        if (age[i] >= kProbation) fitRef.push_back(ref[i]), fitImg.push_back(img[i]);
    if (int(fitRef.size()) < kMinPoints) fitRef = ref, fitImg = img;
    if (int(fitRef.size()) < kMinPoints) return false;
    std::vector<uchar> mask;
    cv::Mat h;
    if (Cover(fitRef) < kMinCover * startCover_ || InView(homography_, referenceSize_, gray.size()) < kMinInView) {
        // The points bunch in one part of the page (the rest has left the frame or is covered): a
        // homography fitted to them swings the far corners about. The page moves as they do by an
        // affine step from the last frame's pose, which keeps that pose's perspective.
        std::vector<cv::Point2f> before;
        cv::perspectiveTransform(fitRef, before, cv::Matx33f(homography_));
        cv::Mat a = cv::estimateAffine2D(before, fitImg, mask, cv::RANSAC, kRansacThreshold, 500, 0.99);
        if (a.empty()) return false;
        cv::Matx33d move(a.at<double>(0, 0), a.at<double>(0, 1), a.at<double>(0, 2), a.at<double>(1, 0),
                         a.at<double>(1, 1), a.at<double>(1, 2), 0, 0, 1);
        h = cv::Mat(move * homography_);
    } else {
        h = cv::findHomography(fitRef, fitImg, cv::RANSAC, kRansacThreshold, mask, 500, 0.99);
    }
    if (h.empty()) return false;
    // Every point that moved as the fit says stays, one frame older.
    std::vector<cv::Point2f> placed;
    cv::perspectiveTransform(ref, placed, cv::Matx33f(cv::Matx33d(h)));
    referencePoints_.clear();
    framePoints_.clear();
    ages_.clear();
    for (size_t i = 0; i < ref.size(); ++i)
        if (cv::norm(placed[i] - img[i]) <= kRansacThreshold)
            referencePoints_.push_back(ref[i]), framePoints_.push_back(img[i]), ages_.push_back(age[i] + 1);
    if (int(framePoints_.size()) < kMinPoints) return false;
    homography_ = cv::Matx33d(h);
    ++frames_;
    if (framePoints_.size() < kTopUpShare * startCount_) TopUp(gray);
    return true;
}

}  // namespace arbook
