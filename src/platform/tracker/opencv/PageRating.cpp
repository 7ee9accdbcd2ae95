#include "platform/tracker/opencv/PageRating.h"

#include <algorithm>
#include <cmath>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageFeatures.h"

namespace arbook {

namespace {

// Features are counted where a camera sees a page best: at half the reference size, with FAST's
// usual threshold, so only corners that survive a camera's blur and noise count.
constexpr double kCountScale = 0.5;
constexpr int kCountThreshold = 20;
constexpr int kCountLimit = 600;
constexpr int kGrid = 4;
constexpr int kLookAlikeDistance = 40;    // Hamming bits
constexpr float kLookAlikeApart = 12.0f;  // pixels at that scale

// Each measure caps the rating; the lowest cap is the rating and names the reason. Steps are the
// values at which the cap drops to 4, 3, 2, 1 and 0 stars.
struct Cap {
    int stars = 5;
    std::string reason;
    void Lower(int s, const std::string& why) {
        if (s < stars) stars = s, reason = why;
    }
};

int StepsUp(double v, const double (&steps)[5]) {  // larger is better
    int s = 5;
    for (double step : steps)
        if (v < step) --s;
    return s;
}

int StepsDown(double v, const double (&steps)[5]) {  // smaller is better
    int s = 5;
    for (double step : steps)
        if (v > step) --s;
    return s;
}

}  // namespace

PageRating PageRating::Of(const TrackerDataSet::Target& target) {
    PageRating r;
    cv::Mat reference = target.ReferenceImage();
    if (reference.empty()) {
        r.reason = "no page image";
        return r;
    }
    cv::Scalar mean, dev;
    cv::meanStdDev(reference, mean, dev);
    r.contrast = dev[0];

    cv::Mat half;
    cv::resize(reference, half, cv::Size(), kCountScale, kCountScale, cv::INTER_AREA);
    half = PageFeatures::ChannelImage(half, target.info.channel);
    // Texture is counted at full contrast: faint print is the contrast's fault, rated as such.
    cv::normalize(half, half, 0, 255, cv::NORM_MINMAX);
    auto orb = cv::ORB::create(kCountLimit, 1.2f, 1, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, kCountThreshold);
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    orb->detectAndCompute(half, cv::noArray(), keypoints, descriptors);
    r.features = int(keypoints.size());

    std::vector<int> cells(kGrid * kGrid, 0);
    int halves[4] = {0, 0, 0, 0};  // upper, lower, left, right
    for (auto& k : keypoints) {
        double u = k.pt.x / half.cols, v = k.pt.y / half.rows;
        ++cells[std::clamp(int(v * kGrid), 0, kGrid - 1) * kGrid + std::clamp(int(u * kGrid), 0, kGrid - 1)];
        ++halves[v < 0.5 ? 0 : 1];
        ++halves[u < 0.5 ? 2 : 3];
    }
    // A cell counts when it holds at least a quarter of its even share.
    double even = std::max(1.0, double(r.features) / (kGrid * kGrid));
    r.spread = double(std::count_if(cells.begin(), cells.end(), [&](int c) { return c * 4 >= even; })) /
               cells.size();

    // Self-similarity: features with a look-alike elsewhere on the page, which a camera can mistake
    // for each other.
    if (descriptors.rows > 1) {
        cv::BFMatcher matcher(cv::NORM_HAMMING);
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(descriptors, descriptors, knn, 4);
        int repeated = 0;
        for (auto& m : knn)
            for (auto& c : m) {
                if (c.trainIdx == c.queryIdx || c.distance > kLookAlikeDistance) continue;
                if (cv::norm(keypoints[c.trainIdx].pt - keypoints[c.queryIdx].pt) > kLookAlikeApart) {
                    ++repeated;
                    break;
                }
            }
        r.repeated = double(repeated) / descriptors.rows;
    }

    Cap cap;
    if (target.info.channel == TrackerDataSet::Channel::Grey)
        cap.Lower(StepsUp(r.contrast, {40, 28, 18, 10, 4}), "low contrast");
    cap.Lower(StepsUp(r.features, {250, 150, 80, 40, 12}), "little texture");
    cap.Lower(StepsDown(r.repeated, {0.15, 0.25, 0.4, 0.6, 0.85}), "repetitive pattern");
    cap.Lower(StepsUp(r.spread, {0.75, 0.6, 0.4, 0.25, 0.07}), "features crowd a small part of the page");
    const char* names[] = {"upper", "lower", "left", "right"};
    for (int i = 0; i < 4; ++i) {
        double share = r.features ? double(halves[i]) / r.features : 0;
        cap.Lower(StepsUp(share, {0.3, 0.18, 0.1, 0.04, 0.0}),
                  std::string("few features in the ") + names[i] + " half");
    }
    r.stars = cap.stars;
    if (r.stars < 4) r.reason = cap.reason;
    return r;
}

}  // namespace arbook
