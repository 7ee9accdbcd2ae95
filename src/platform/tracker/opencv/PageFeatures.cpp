#include "platform/tracker/opencv/PageFeatures.h"

#include <algorithm>
#include <cmath>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

namespace {

// Page scales the data set stores (each with a short ORB pyramid of its own), so a page is
// recognised from filling the frame down to under a tenth of it.
struct ScaleTier {
    float scale;
    int features;
};
constexpr ScaleTier kLevels[] = {{1.0f, 250}, {0.7f, 180}, {0.5f, 130}, {0.35f, 90}, {0.25f, 70}};
constexpr int kLevelPyramid = 3;
// Each scale is also stored as a camera out of focus sees it (Gaussian blur, pixels of that
// scale), with fewer features: a blurred frame's corners and descriptors match these, not the
// sharp page's. The strongest blur is for a small page out of focus (a camera blur of 5 px on a
// page at a quarter of its reference size).
constexpr double kBlurs[] = {0.0, 1.5, 3.0, 5.0};
constexpr double kBlurredShare = 0.6;
constexpr float kPyramidStep = 1.2f;
// FAST's threshold: lower than ORB's default of 20 so that blurred, dim and low-contrast pages
// still give corners; ORB keeps the strongest by Harris score, so sharp pages lose nothing.
constexpr int kFastThreshold = 10;

// A frame gives up to this many features over this many pyramid levels: enough for a page
// covering a tenth of the frame, or blurred so that only the coarse levels see it.
constexpr int kFrameFeatures = 1000;
constexpr int kFramePyramid = 8;

// Lines: strokes up to about this wide (pixels) count as lines, so a line softened by a blurred
// camera still does; the darkness relative to the paper around them maps to ink between these
// two shares (low, to see faint lines; a light smoothing first keeps sensor noise below them).
constexpr int kStrokeWidth = 15;
constexpr float kInkFrom = 0.05f, kInkFull = 0.32f;
constexpr double kLinesSmoothing = 0.8;
// Darkness is measured against paper at least this bright: in the dark parts of a room the
// sensor's noise is a large share of the little light there and would read as ink everywhere,
// crowding the page's own lines out of the frame's features.
constexpr int kPaperFloor = 100;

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

// The brightest channel: coloured ink and crayon stay light in it while black print stays dark.
cv::Mat Brightest(const cv::Mat& image) {
    if (image.channels() == 1) return image;
    std::vector<cv::Mat> c;
    cv::split(image, c);
    cv::Mat v = cv::max(c[0], c[1]);
    if (c.size() > 2) v = cv::max(v, c[2]);
    return v;
}

}  // namespace

cv::Mat PageFeatures::ToGray(const cv::Mat& image) {
    if (image.channels() == 1) return image;
    cv::Mat gray;
    cv::cvtColor(image, gray, image.channels() == 4 ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY);
    return gray;
}

cv::Mat PageFeatures::Lines(const cv::Mat& image) {
    cv::Mat v;
    cv::GaussianBlur(Brightest(image), v, cv::Size(0, 0), kLinesSmoothing);
    // The paper around each pixel: a closing removes every dark stroke thinner than the kernel.
    cv::Mat paper;
    cv::morphologyEx(v, paper, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_RECT, cv::Size(kStrokeWidth, kStrokeWidth)));
    cv::Mat out(v.size(), CV_8U);
    // ink = (paper - v) / paper, mapped from [kInkFrom, kInkFull] to [white, black]; by table, per
    // (paper, v) pair would be large, so per pixel with a reciprocal table.
    float inv[256];
    for (int i = 0; i < 256; ++i) inv[i] = 1.0f / float(std::max(i, kPaperFloor));
    const float gain = 255.0f / (kInkFull - kInkFrom);
    for (int y = 0; y < v.rows; ++y) {
        const uchar* pv = v.ptr(y);
        const uchar* pp = paper.ptr(y);
        uchar* o = out.ptr(y);
        for (int x = 0; x < v.cols; ++x) {
            float ink = float(int(pp[x]) - int(pv[x])) * inv[pp[x]];
            o[x] = cv::saturate_cast<uchar>(255.0f - (ink - kInkFrom) * gain);
        }
    }
    return out;
}

cv::Mat PageFeatures::ChannelImage(const cv::Mat& image, Channel channel) {
    return channel == Channel::Lines ? Lines(image) : ToGray(image);
}

bool PageFeatures::LooksLikeLineArt(const cv::Mat& image) {
    cv::Mat small = image;
    double s = std::min(1.0, 400.0 / std::max(image.cols, image.rows));
    if (s < 1) cv::resize(image, small, cv::Size(), s, s, cv::INTER_AREA);
    cv::Mat v = Brightest(small), gray = ToGray(small);
    // Colour: the spread between the brightest channel and the grey.
    cv::Mat chroma;
    cv::absdiff(v, gray, chroma);
    double total = double(small.total());
    double paper = cv::countNonZero((v > 190) & (chroma < 25)) / total;
    cv::Mat dark = v < 110;
    double ink = cv::countNonZero(dark) / total;
    double colour = cv::countNonZero(chroma >= 25) / total;
    if (paper < 0.55 || ink < 0.005 || ink > 0.3 || colour > 0.15) return false;
    // Strokes rather than filled shapes: most dark pixels are thin.
    cv::Mat thick;
    cv::morphologyEx(dark, thick, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(7, 7)));
    return cv::countNonZero(thick) <= 0.35 * cv::countNonZero(dark);
}

TrackerDataSet::Target PageFeatures::BuildTarget(const cv::Mat& page, const std::string& name,
                                                 const std::string& id, float width) {
    return BuildTarget(page, name, id, width, LooksLikeLineArt(page) ? Channel::Lines : Channel::Grey);
}

TrackerDataSet::Target PageFeatures::BuildTarget(const cv::Mat& page, const std::string& name,
                                                 const std::string& id, float width, Channel channel) {
    cv::Mat gray = ToGray(page);
    double s = std::min(1.0, double(kReferenceSize) / std::max(gray.cols, gray.rows));
    cv::Mat reference;
    cv::resize(gray, reference, cv::Size(), s, s, s < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);

    TrackerDataSet::Target target;
    target.info.name = name;
    target.info.id = id;
    target.info.width = width;
    target.info.height = width * float(reference.rows) / float(reference.cols);
    target.info.channel = channel;
    target.referenceWidth = reference.cols;
    target.referenceHeight = reference.rows;
    cv::imencode(".png", reference, target.referencePng);
    for (double blur : kBlurs)
        for (const auto& tier : kLevels) {
            cv::Mat scaled;
            cv::resize(reference, scaled, cv::Size(), tier.scale, tier.scale, cv::INTER_AREA);
            if (blur > 0) cv::GaussianBlur(scaled, scaled, cv::Size(0, 0), blur);
            // Lines are found at the scale they are seen at, as a frame's are.
            if (channel == Channel::Lines) scaled = Lines(scaled);
            auto orb =
                cv::ORB::create(blur > 0 ? int(tier.features * kBlurredShare) : tier.features, kPyramidStep,
                                kLevelPyramid, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, kFastThreshold);
            TrackerDataSet::Level level;
            level.scale = tier.scale;
            orb->detectAndCompute(scaled, cv::noArray(), level.keypoints, level.descriptors);
            CentreOnPixels(level.keypoints, tier.scale);
            target.levels.push_back(std::move(level));
        }
    return target;
}

PageFeatures::Frame PageFeatures::Detect(const cv::Mat& channelImage, float scale) {
    thread_local cv::Ptr<cv::ORB> orb = cv::ORB::create(kFrameFeatures, kPyramidStep, kFramePyramid, 31, 0, 2,
                                                        cv::ORB::HARRIS_SCORE, 31, kFastThreshold);
    Frame f;
    orb->detectAndCompute(channelImage, cv::noArray(), f.keypoints, f.descriptors);
    CentreOnPixels(f.keypoints, 1.0f / scale);
    f.image = channelImage;
    return f;
}

}  // namespace arbook
