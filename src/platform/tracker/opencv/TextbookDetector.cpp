/*
 * Recognises which added page a frame shows and where it lies. Add keeps the ORB points and
 * descriptors of a page; Detect matches the frame against page after page, keeps the one with the
 * most matches that pass the ratio test and fits a homography for that page alone. Corners then
 * outlines the page with it. Page numbers are positions in pages_, so they follow the order of the
 * Add calls.
 */
#include "platform/tracker/opencv/TextbookDetector.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

TextbookDetector::TextbookDetector() : orb_(cv::ORB::create(kFeatures)) {}

void TextbookDetector::Add(const cv::Mat& page) {
    cv::Mat gray = page;
    if (page.channels() == 3) cv::cvtColor(page, gray, cv::COLOR_BGR2GRAY);
    if (page.channels() == 4) cv::cvtColor(page, gray, cv::COLOR_BGRA2GRAY);
    Page p;
    p.size = gray.size();
    std::vector<cv::KeyPoint> keypoints;
    orb_->detectAndCompute(gray, cv::noArray(), keypoints, p.descriptors);
    for (auto& k : keypoints) p.points.push_back(k.pt);
    pages_.push_back(std::move(p));
}

TextbookDetector::Result TextbookDetector::Detect(const cv::Mat& frameGray) const {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb_->detectAndCompute(frameGray, cv::noArray(), keypoints, descriptors);
    Result best;
    if (descriptors.empty()) return best;
    cv::BFMatcher matcher(cv::NORM_HAMMING);
    size_t bestGood = 0;
    std::vector<cv::Point2f> bestPage, bestFrame;
    for (size_t p = 0; p < pages_.size(); ++p) {
        // The ratio test needs a second-best match, which a page with fewer than two descriptors
        // cannot supply.
        if (pages_[p].descriptors.rows < 2) continue;
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(descriptors, pages_[p].descriptors, knn, 2);
        std::vector<cv::Point2f> page, frame;
        // Nearest distances of 30 and 40 pass, as 30 is below 0.8 * 40 = 32; 33 and 40 do not.
        // Both lists grow together, so equal indices form one point pair.
        for (auto& m : knn)
            if (m.size() == 2 && m[0].distance < kRatio * m[1].distance) {
                page.push_back(pages_[p].points[m[0].trainIdx]);
                frame.push_back(keypoints[m[0].queryIdx].pt);
            }
        if (page.size() > bestGood)
            bestGood = page.size(), best.page = int(p), bestPage = page, bestFrame = frame;
    }
    // A fresh result is returned because best.page may already name a page with too few matches.
    if (bestGood < size_t(kMinGoodMatches)) return {};
    std::vector<uchar> mask;
    cv::Mat h = cv::findHomography(bestPage, bestFrame, cv::RANSAC, kRansacThreshold, mask);
    if (h.empty()) return {};
    best.homography = cv::Matx33d(h);
    best.inliers = cv::countNonZero(mask);
    return best;
}

std::vector<cv::Point2f> TextbookDetector::Corners(int page, const cv::Matx33d& h) const {
    float w = float(pages_[page].size.width), hh = float(pages_[page].size.height);
    // Pixel centres lie on whole coordinates, so a page 100 pixels wide spans -0.5 to 99.5.
    std::vector<cv::Point2f> in{{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, hh - 0.5f}, {-0.5f, hh - 0.5f}},
        out;
    cv::perspectiveTransform(in, out, cv::Matx33f(h));
    return out;
}

}  // namespace arbook
