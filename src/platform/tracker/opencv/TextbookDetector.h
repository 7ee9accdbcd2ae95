#pragma once
// The plain pipeline of OpenCV's feature-matching tutorials, kept as the yardstick that our
// recognition is measured against (`arbook targets eval`, bench_tracker): ORB with 1,500 features
// on each page image and on the frame, a brute-force Hamming matcher per page with Lowe's 0.8
// ratio test, and a RANSAC homography for the page with the most good matches.

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <string>
#include <vector>

namespace arbook {

class TextbookDetector {
public:
    static constexpr int kFeatures = 1500;
    static constexpr float kRatio = 0.8f;
    static constexpr int kMinGoodMatches = 10;  // the tutorials' MIN_MATCH_COUNT
    static constexpr double kRansacThreshold = 5.0;

    struct Result {
        int page = -1;           // index in Add order; -1 when nothing was found
        cv::Matx33d homography;  // page image pixels -> frame pixels
        int inliers = 0;
    };

    TextbookDetector();
    // Adds a page image (any size, BGR or grey).
    void Add(const cv::Mat& page);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    Result Detect(const cv::Mat& frameGray) const;
    // The page's outer corners under `homography` (top-left, top-right, bottom-right, bottom-left).
    std::vector<cv::Point2f> Corners(int page, const cv::Matx33d& homography) const;

private:
    struct Page {
        cv::Size size;
        std::vector<cv::Point2f> points;
        cv::Mat descriptors;
    };
    cv::Ptr<cv::ORB> orb_;
    std::vector<Page> pages_;
};

}  // namespace arbook
