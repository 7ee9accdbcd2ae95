#include "platform/tracker/opencv/PageDetector.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace arbook {

namespace {

// Lowe's ratio: a match counts only when clearly nearer than the next different candidate.
constexpr float kRatio = 0.8f;
constexpr int kMaxDistance = 64;  // Hamming bits of 256
// Keypoints of one target closer than this (reference pixels) are one point seen at two scales.
constexpr float kSamePoint = 6.0f;
constexpr int kCandidates = 3;    // best-voted targets that get a RANSAC each
constexpr int kMinVotes = 12;
// Refusal rule: what a detection must show to be believed.
constexpr int kMinFirstInliers = 10;
constexpr int kMinInliers = 15;
constexpr double kMinInlierShare = 0.25;
constexpr double kMinAreaShare = 0.004;  // of the frame
constexpr double kRansacThreshold = 5.0;  // frame pixels
// Guided pass: reference keypoints re-matched near where the first homography puts them. A wider
// radius forgives a worse first estimate but lets more look-alikes in; a descriptor closer than
// kGuideMaxDistance is very unlikely to be chance at that radius.
constexpr float kGuideRadius = 8.0f;
constexpr int kGuideMaxDistance = 50;
constexpr double kGuideThreshold = 2.5;  // frame pixels
// Alignment with the page image: corners followed per page (more is steadier and slower), the
// flow window, how far a corner may move, and the fit's tolerance.
constexpr int kRefineCorners = 120;
constexpr int kRefineWindow = 11;
constexpr float kRefineMaxShift = 4.0f;  // reference pixels
constexpr double kAlignThreshold = 1.0;  // frame pixels
constexpr int kFrameMargin = 8;          // corners this close to the frame edge see the border
// An alignment that moves the page outline further than this has locked onto something else.
constexpr double kMaxRefineDrift = 6.0;  // frame pixels

int Hamming(const uchar* a, const uchar* b) {
    int d = 0;
    for (int i = 0; i < 32; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        d += std::popcount(x ^ y);
    }
    return d;
}

}  // namespace

void PageDetector::Load(const std::vector<const TrackerDataSet::Target*>& targets) {
    targets_ = targets;
    points_.assign(targets.size(), {});
    descriptors_.assign(targets.size(), cv::Mat());
    index_.Clear();
    for (size_t t = 0; t < targets.size(); ++t) {
        for (auto& level : targets[t]->levels) {
            if (level.descriptors.empty()) continue;
            index_.Add(int(t), level.descriptors, int(points_[t].size()));
            for (auto& k : level.keypoints) points_[t].push_back(k.pt);
            descriptors_[t].push_back(level.descriptors);
        }
    }
    index_.Build();
    decoded_.clear();
}

const PageDetector::Decoded* PageDetector::Decode(int t) const {
    auto it = std::find_if(decoded_.begin(), decoded_.end(), [&](const Decoded& d) { return d.target == t; });
    if (it != decoded_.end()) {
        std::rotate(it, it + 1, decoded_.end());
        return &decoded_.back();
    }
    Decoded d;
    d.target = t;
    d.image = targets_[t]->ReferenceImage();
    if (d.image.empty()) return nullptr;
    cv::goodFeaturesToTrack(d.image, d.corners, kRefineCorners, 0.02, 6, cv::noArray(), 5);
    if (decoded_.size() == kDecodedPages) decoded_.erase(decoded_.begin());
    decoded_.push_back(std::move(d));
    return &decoded_.back();
}

bool PageDetector::Refine(int t, const cv::Mat& gray, cv::Matx33d& h) const {
    const auto& target = *targets_[t];
    if (gray.empty()) return false;
    const Decoded* page = Decode(t);
    if (!page || page->corners.size() < size_t(kMinInliers)) return false;
    const cv::Mat& image = page->image;
    const auto& corners = page->corners;
    double ax = double(target.referenceWidth) / image.cols, ay = double(target.referenceHeight) / image.rows;
    cv::Matx33d referenceFromImage(ax, 0, 0.5 * ax - 0.5, 0, ay, 0.5 * ay - 0.5, 0, 0, 1);
    cv::Matx33d current = h;
    for (int pass = 0; pass < 2; ++pass) {
        cv::Matx33d frameFromImage = current * referenceFromImage;
        cv::Mat warped;
        cv::warpPerspective(gray, warped, frameFromImage, image.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                            cv::BORDER_REPLICATE);
        // Lighting differs between the printed page and the camera: match gain and offset first.
        cv::Scalar pm, ps, wm, ws;
        cv::meanStdDev(image, pm, ps);
        cv::meanStdDev(warped, wm, ws);
        if (ws[0] > 1) warped.convertTo(warped, CV_8U, ps[0] / ws[0], pm[0] - wm[0] * ps[0] / ws[0]);
        std::vector<cv::Point2f> moved;
        std::vector<uchar> status;
        std::vector<float> error;
        cv::calcOpticalFlowPyrLK(image, warped, corners, moved, status, error, cv::Size(kRefineWindow, kRefineWindow), 2,
                                 cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 20, 0.01));
        std::vector<cv::Point2f> ref, img, at, seen;
        for (size_t i = 0; i < corners.size(); ++i) {
            if (!status[i] || cv::norm(moved[i] - corners[i]) > kRefineMaxShift) continue;
            at.push_back(corners[i]);
            seen.push_back(moved[i]);
        }
        if (at.size() < size_t(kMinInliers)) return false;
        cv::perspectiveTransform(at, ref, cv::Matx33f(referenceFromImage));
        cv::perspectiveTransform(seen, img, cv::Matx33f(frameFromImage));
        std::vector<cv::Point2f> r, m;
        for (size_t i = 0; i < img.size(); ++i)
            if (img[i].x >= kFrameMargin && img[i].y >= kFrameMargin && img[i].x < gray.cols - kFrameMargin &&
                img[i].y < gray.rows - kFrameMargin)
                r.push_back(ref[i]), m.push_back(img[i]);
        if (r.size() < size_t(kMinInliers)) return false;
        std::vector<uchar> mask;
        cv::Mat fit = cv::findHomography(r, m, cv::RANSAC, kAlignThreshold, mask, 500, 0.995);
        if (fit.empty() || cv::countNonZero(mask) < kMinInliers) return false;
        current = cv::Matx33d(fit);
    }
    auto before = Corners(t, h), after = Corners(t, current);
    for (int i = 0; i < 4; ++i)
        if (cv::norm(before[i] - after[i]) > kMaxRefineDrift) return false;
    h = current;
    return true;
}

std::vector<cv::Point2f> PageDetector::Corners(int target, const cv::Matx33d& h) const {
    float w = float(targets_[target]->referenceWidth), hh = float(targets_[target]->referenceHeight);
    // Pixel centres run 0..w-1; the page's outer edges are half a pixel further out.
    std::vector<cv::Point2f> ref{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, hh - 0.5f}, {-0.5f, hh - 0.5f}}, out;
    cv::perspectiveTransform(ref, out, cv::Matx33f(h));
    return out;
}

bool PageDetector::PlausibleOutline(int target, const cv::Matx33d& h, cv::Size frameSize) const {
    auto c = Corners(target, h);
    for (auto& p : c)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (!cv::isContourConvex(c)) return false;
    double area = cv::contourArea(c);
    if (area < kMinAreaShare * frameSize.area()) return false;
    // A page seen so obliquely that one side is a sliver of the opposite one is a bad fit.
    double minSide = 1e30, maxSide = 0;
    for (int i = 0; i < 4; ++i) {
        double s = cv::norm(c[i] - c[(i + 1) % 4]);
        minSide = std::min(minSide, s);
        maxSide = std::max(maxSide, s);
    }
    return minSide > 0.08 * maxSide;
}

bool PageDetector::Verify(int t, const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img,
                          const PageFeatures::Frame& frame, cv::Size frameSize, Detection& out) const {
    std::vector<uchar> mask;
    cv::Mat h = cv::findHomography(ref, img, cv::RANSAC, kRansacThreshold, mask, 2000, 0.995);
    if (h.empty()) return false;
    int inliers = cv::countNonZero(mask);
    if (inliers < kMinFirstInliers) return false;
    cv::Matx33d first(h);
    if (!PlausibleOutline(t, first, frameSize)) return false;

    // Guided pass: every frame keypoint against the target keypoints the first estimate puts
    // near it. More and better-spread correspondences give a steadier homography.
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(points_[t], projected, cv::Matx33f(first));
    const cv::Mat& td = descriptors_[t];
    std::vector<cv::Point2f> gRef, gImg;
    for (size_t q = 0; q < frame.keypoints.size(); ++q) {
        const cv::Point2f& p = frame.keypoints[q].pt;
        int best = -1, bestD = kGuideMaxDistance;
        for (size_t k = 0; k < projected.size(); ++k) {
            if (std::abs(projected[k].x - p.x) > kGuideRadius || std::abs(projected[k].y - p.y) > kGuideRadius) continue;
            int d = Hamming(frame.descriptors.ptr(int(q)), td.ptr(int(k)));
            if (d < bestD) bestD = d, best = int(k);
        }
        if (best >= 0) {
            gRef.push_back(points_[t][best]);
            gImg.push_back(p);
        }
    }
    cv::Matx33d final = first;
    out.referencePoints.clear();
    out.framePoints.clear();
    if (int(gRef.size()) >= kMinInliers) {
        std::vector<uchar> gMask;
        cv::Mat g = cv::findHomography(gRef, gImg, cv::USAC_MAGSAC, kGuideThreshold, gMask, 2000, 0.999);
        if (!g.empty() && cv::countNonZero(gMask) >= std::min(inliers, 2 * kMinInliers) && PlausibleOutline(t, cv::Matx33d(g), frameSize)) {
            final = cv::Matx33d(g);
            for (size_t i = 0; i < gMask.size(); ++i)
                if (gMask[i]) out.referencePoints.push_back(gRef[i]), out.framePoints.push_back(gImg[i]);
        }
    }
    if (out.referencePoints.empty())
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) out.referencePoints.push_back(ref[i]), out.framePoints.push_back(img[i]);
    // Refusal: enough correspondences agree on one plausible page, and they carried a fair share
    // of the votes.
    if (int(out.referencePoints.size()) < kMinInliers || inliers < kMinInlierShare * ref.size()) return false;
    Refine(t, frame.gray, final);
    out.target = t;
    out.homography = final;
    out.inliers = int(out.referencePoints.size());
    out.votes = int(ref.size());
    return true;
}

std::vector<PageDetector::Detection> PageDetector::Detect(const PageFeatures::Frame& frame, cv::Size frameSize,
                                                          int maxResults, const std::vector<int>& skip) const {
    std::vector<Detection> found;
    if (targets_.empty() || frame.descriptors.empty()) return found;
    std::vector<std::vector<TargetIndex::Neighbour>> knn;
    index_.Search(frame.descriptors, 3, knn);

    std::vector<std::vector<cv::Point2f>> ref(targets_.size()), img(targets_.size());
    for (size_t q = 0; q < knn.size(); ++q) {
        auto& c = knn[q];
        if (c.empty() || c[0].distance > kMaxDistance) continue;
        const auto& best = index_.entry(c[0].entry);
        const cv::Point2f& bp = points_[best.target][best.keypoint];
        // The nearest candidate that is not the same page point at another scale.
        int second = kMaxDistance * 2;
        for (size_t j = 1; j < c.size(); ++j) {
            const auto& e = index_.entry(c[j].entry);
            if (e.target == best.target && cv::norm(points_[e.target][e.keypoint] - bp) < kSamePoint) continue;
            second = c[j].distance;
            break;
        }
        if (c[0].distance >= kRatio * second) continue;
        if (std::find(skip.begin(), skip.end(), best.target) != skip.end()) continue;
        ref[best.target].push_back(bp);
        img[best.target].push_back(frame.keypoints[q].pt);
    }
    std::vector<int> order(targets_.size());
    std::iota(order.begin(), order.end(), 0);
    std::partial_sort(order.begin(), order.begin() + std::min<size_t>(kCandidates, order.size()), order.end(),
                      [&](int a, int b) { return ref[a].size() > ref[b].size(); });
    for (int i = 0; i < std::min<int>(kCandidates, int(order.size())); ++i) {
        int t = order[i];
        if (int(ref[t].size()) < kMinVotes) break;
        Detection d;
        if (Verify(t, ref[t], img[t], frame, frameSize, d)) found.push_back(std::move(d));
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.inliers > b.inliers; });
    if (int(found.size()) > maxResults) found.resize(maxResults);
    return found;
}

}  // namespace arbook
