#include "platform/tracker/opencv/PageFeatures.h"

#include <algorithm>
#include <cmath>

#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

namespace {

// Page scales the data set stores (each with a short ORB pyramid of its own), so a page is
// recognised from filling the frame down to about a sixth of it.
struct ScaleTier {
    float scale;
    int features;
};
constexpr ScaleTier kLevels[] = {{1.0f, 250}, {0.7f, 180}, {0.5f, 130}, {0.35f, 90}};
constexpr int kLevelPyramid = 3;
constexpr float kPyramidStep = 1.2f;

// A frame gives up to this many features: enough for one page filling a quarter of the frame,
// few enough to describe and match well inside the frame budget.
constexpr int kFrameFeatures = 1000;
constexpr int kFramePyramid = 6;

// Quality thresholds: under these a page tracks badly.
constexpr int kMinFeatures = 150;
constexpr double kMinSpread = 0.5;
constexpr double kMaxRepeated = 0.3;
constexpr int kGrid = 4;
constexpr int kLookAlikeDistance = 40;   // Hamming bits
constexpr float kLookAlikeApart = 24.0f;  // reference pixels

// ORB reports a keypoint found at pyramid level o as its level position times 1.2^o, which puts
// it half a level pixel off towards the origin; homographies mixing levels feel that offset.
void CentreOnPixels(std::vector<cv::KeyPoint>& keypoints, float extraScale = 1.0f) {
    for (auto& k : keypoints) {
        float s = std::pow(kPyramidStep, float(k.octave));
        k.pt += cv::Point2f(0.5f * (s - 1), 0.5f * (s - 1));
        k.pt = (k.pt + cv::Point2f(0.5f, 0.5f)) / extraScale - cv::Point2f(0.5f, 0.5f);
        k.size /= extraScale;
    }
}

}  // namespace

cv::Mat PageFeatures::ToGray(const cv::Mat& image) {
    if (image.channels() == 1) return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return gray;
}

TrackerDataSet::Target PageFeatures::BuildTarget(const cv::Mat& page, const std::string& name, const std::string& id,
                                                 float width) {
    cv::Mat gray = ToGray(page);
    double s = std::min(1.0, double(kReferenceSize) / std::max(gray.cols, gray.rows));
    cv::Mat reference;
    cv::resize(gray, reference, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);

    TrackerDataSet::Target target;
    target.info.name = name;
    target.info.id = id;
    target.info.width = width;
    target.info.height = width * float(reference.rows) / float(reference.cols);
    target.referenceWidth = reference.cols;
    target.referenceHeight = reference.rows;
    cv::imencode(".png", reference, target.referencePng);
    for (const auto& tier : kLevels) {
        cv::Mat scaled;
        cv::resize(reference, scaled, cv::Size(), tier.scale, tier.scale, cv::INTER_AREA);
        auto orb = cv::ORB::create(tier.features, kPyramidStep, kLevelPyramid);
        TrackerDataSet::Level level;
        level.scale = tier.scale;
        orb->detectAndCompute(scaled, cv::noArray(), level.keypoints, level.descriptors);
        CentreOnPixels(level.keypoints, tier.scale);
        target.levels.push_back(std::move(level));
    }
    return target;
}

PageFeatures::Quality PageFeatures::Assess(const TrackerDataSet::Target& target) {
    Quality q;
    q.features = target.featureCount();
    std::vector<int> cells(kGrid * kGrid, 0);
    std::vector<cv::Point2f> points;
    cv::Mat all;
    for (auto& level : target.levels) {
        for (auto& k : level.keypoints) {
            int cx = std::clamp(int(k.pt.x * kGrid / target.referenceWidth), 0, kGrid - 1);
            int cy = std::clamp(int(k.pt.y * kGrid / target.referenceHeight), 0, kGrid - 1);
            ++cells[cy * kGrid + cx];
            points.push_back(k.pt);
        }
        if (!level.descriptors.empty()) all.push_back(level.descriptors);
    }
    // A cell counts when it holds at least a quarter of its even share.
    int even = std::max(1, q.features / (kGrid * kGrid));
    q.spread = double(std::count_if(cells.begin(), cells.end(), [&](int c) { return c * 4 >= even; })) / cells.size();
    if (!all.empty()) {
        cv::BFMatcher matcher(cv::NORM_HAMMING);
        std::vector<std::vector<cv::DMatch>> knn;
        matcher.knnMatch(all, all, knn, 4);
        int repeated = 0;
        for (auto& m : knn) {
            for (auto& c : m) {
                if (c.trainIdx == c.queryIdx || c.distance > kLookAlikeDistance) continue;
                if (cv::norm(points[c.trainIdx] - points[c.queryIdx]) > kLookAlikeApart) {
                    ++repeated;
                    break;
                }
            }
        }
        q.repeated = double(repeated) / all.rows;
    }
    if (q.features < kMinFeatures) q.warnings.push_back("too little texture");
    if (q.spread < kMinSpread) q.warnings.push_back("features crowd a small part of the page");
    if (q.repeated > kMaxRepeated) q.warnings.push_back("repeated patterns");
    return q;
}

PageFeatures::Frame PageFeatures::Detect(const cv::Mat& gray) {
    thread_local cv::Ptr<cv::ORB> orb = cv::ORB::create(kFrameFeatures, kPyramidStep, kFramePyramid);
    Frame f;
    orb->detectAndCompute(gray, cv::noArray(), f.keypoints, f.descriptors);
    CentreOnPixels(f.keypoints);
    f.gray = gray;
    return f;
}

}  // namespace arbook
