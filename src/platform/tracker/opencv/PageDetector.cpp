#include "platform/tracker/opencv/PageDetector.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace arbook {

namespace {

// A frame whose 2-4 px detail is below this share of its 4-8 px detail looks out of focus (a sharp
// camera frame measures about 0.85, one blurred by 2 px or more under 0.6 unless noise lifts it).
constexpr double kBlurredDetail = 0.7;
// Lowe's ratio: a match counts only when clearly nearer than the next different candidate.
constexpr float kRatio = 0.8f;
constexpr int kMaxDistance = 64;  // Hamming bits of 256
// Keypoints of one target closer than this (reference pixels) are one point seen at two scales.
constexpr float kSamePoint = 6.0f;
constexpr int kCandidates = 4;  // best-voted targets that get a RANSAC each
// A candidate needs this many votes and RANSAC inliers to be looked at; it is believed only when
// its picture, aligned with the frame, agrees with it (kMinAgreement), so these stay low for
// small, blurred and dim pages.
constexpr int kMinVotes = 5;
constexpr int kMinFirstInliers = 5;
constexpr int kMinInliers = 8;            // for the guided pass's fit to replace the first
constexpr double kRansacThreshold = 5.0;  // frame pixels
constexpr double kMinAreaShare = 0.004;   // of the frame
// Guided pass: reference keypoints re-matched near where the first homography puts them. A wider
// radius forgives a worse first estimate but lets more look-alikes in; a descriptor closer than
// kGuideMaxDistance is very unlikely to be chance at that radius.
constexpr float kGuideRadius = 8.0f;
constexpr int kGuideMaxDistance = 50;
constexpr double kGuideThreshold = 2.5;  // frame pixels
// What a page's picture must show to be believed: most of its textured cells in view agree with
// the frame, and enough of them are in view to mean something.
constexpr double kMinAgreement = 0.5;
constexpr double kBlurredAgreement = 0.1;  // more per step of blur
constexpr int kMinCells = 6;
constexpr double kGoneAgreement = 0.2;
// A believable alignment that has not settled is given one more run from where it ended, and
// taken when that settles close by (frame pixels): a start far off needs more passes, but an
// alignment that wanders is not trusted.
constexpr double kSecondRunReach = 1.5;
// A pose is refused when its corners are loose: the cells that pin it leave them uncertain by more
// than this (frame pixels, one standard deviation; errors of two or three of them happen), as when
// they bunch in one part of the page.
constexpr double kMaxCornerSpread = 2.0;
// Line art carries much of its shape in its printed frame; a pose that misses it (a sparse drawing
// matched, the frame extrapolated) is refused where enough of the frame is in view to tell.
constexpr double kMinRingAgreement = 0.3;
constexpr int kMinRingCells = 8;

// Matches of one page turn and scale alike: ORB's orientations differ by the page's roll (give or
// take what a tilt of 40 degrees bends them) and sizes by its scale. Random matches spread over
// every turn, so keeping the matches near the busiest turn and the usual scale removes most of
// them before RANSAC.
constexpr int kTurnBins = 36;         // of 10 degrees
constexpr int kTurnWindow = 3;        // bins either side of the busiest: +-35 degrees
constexpr float kScaleWindow = 0.8f;  // log2 of the size ratio, either side of the median

struct Match {
    int ref;    // index into the target's keypoints
    int frame;  // index into the frame's keypoints
};

void KeepConsistent(std::vector<Match>& matches, const std::vector<float>& refAngles,
                    const std::vector<float>& refLogSizes, const std::vector<cv::KeyPoint>& frame) {
    if (matches.size() < 4) return;
    int bins[kTurnBins] = {};
    std::vector<int> bin(matches.size());
    for (size_t i = 0; i < matches.size(); ++i) {
        float d = frame[matches[i].frame].angle - refAngles[matches[i].ref];
        d = std::fmod(d + 720.0f, 360.0f);
        bin[i] = std::min(kTurnBins - 1, int(d * kTurnBins / 360.0f));
        ++bins[bin[i]];
    }
    int best = 0, bestCount = -1;
    for (int b = 0; b < kTurnBins; ++b) {
        int n = 0;
        for (int o = -kTurnWindow; o <= kTurnWindow; ++o) n += bins[(b + o + kTurnBins) % kTurnBins];
        if (n > bestCount) bestCount = n, best = b;
    }
    std::vector<Match> turned;
    std::vector<float> scales;
    for (size_t i = 0; i < matches.size(); ++i) {
        int off = std::abs(bin[i] - best);
        if (std::min(off, kTurnBins - off) > kTurnWindow) continue;
        turned.push_back(matches[i]);
        scales.push_back(std::log2(std::max(1e-3f, frame[matches[i].frame].size)) -
                         refLogSizes[matches[i].ref]);
    }
    std::vector<float> sorted = scales;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    float median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    matches.clear();
    for (size_t i = 0; i < turned.size(); ++i)
        if (std::abs(scales[i] - median) <= kScaleWindow) matches.push_back(turned[i]);
}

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
    angles_.assign(targets.size(), {});
    logSizes_.assign(targets.size(), {});
    descriptors_.assign(targets.size(), cv::Mat());
    for (auto& index : index_) index.Clear();
    std::fill(std::begin(channelUsed_), std::end(channelUsed_), false);
    for (size_t t = 0; t < targets.size(); ++t) {
        int c = int(targets[t]->info.channel);
        channelUsed_[c] = true;
        for (auto& level : targets[t]->levels) {
            if (level.descriptors.empty()) continue;
            index_[c].Add(int(t), level.descriptors, int(points_[t].size()));
            for (auto& k : level.keypoints) {
                points_[t].push_back(k.pt);
                angles_[t].push_back(k.angle);
                logSizes_[t].push_back(std::log2(std::max(1e-3f, k.size)));
            }
            descriptors_[t].push_back(level.descriptors);
        }
    }
    for (int c = 0; c < PageFeatures::kChannels; ++c)
        if (channelUsed_[c]) index_[c].Build();
    aligner_.Load(targets);
}

PageDetector::Frame PageDetector::Describe(const cv::Mat& image, const cv::Mat& grey, bool features) const {
    Frame f;
    f.size = image.size();
    f.images[int(PageFeatures::Channel::Grey)] = grey.empty() ? PageFeatures::ToGray(image) : grey;
    if (channelUsed_[int(PageFeatures::Channel::Lines)])
        f.images[int(PageFeatures::Channel::Lines)] = PageFeatures::Lines(image);
    if (features)
        for (int c = 0; c < PageFeatures::kChannels; ++c)
            if (channelUsed_[c]) f.features[c] = PageFeatures::Detect(f.images[c]);
    return f;
}

PageDetector::Frame PageDetector::Coarser(const Frame& frame) const {
    Frame f;
    f.size = frame.size;
    for (int c = 0; c < PageFeatures::kChannels; ++c) {
        f.images[c] = frame.images[c];
        if (!channelUsed_[c] || frame.images[c].empty()) continue;
        cv::Mat half;
        cv::resize(frame.images[c], half, cv::Size((frame.size.width + 1) / 2, (frame.size.height + 1) / 2),
                   0, 0, cv::INTER_AREA);
        // The frame's own features stay: some of the page's corners survive the blur at full size.
        f.features[c] = PageFeatures::Detect(half, 2.0f);
        auto& mine = f.features[c];
        const auto& full = frame.features[c];
        if (full.descriptors.empty()) continue;
        mine.keypoints.insert(mine.keypoints.end(), full.keypoints.begin(), full.keypoints.end());
        mine.descriptors.push_back(full.descriptors);
    }
    return f;
}

bool PageDetector::LooksBlurred(const Frame& frame) {
    const cv::Mat& grey = frame.images[int(PageFeatures::Channel::Grey)];
    if (grey.empty()) return false;
    // Measured at half resolution, where it is cheap; there sensor noise is mostly averaged away
    // and the finest band is the frame's 2-4 px detail.
    cv::Mat half, f, a, b, c;
    cv::resize(grey, half, cv::Size((grey.cols + 1) / 2, (grey.rows + 1) / 2), 0, 0, cv::INTER_AREA);
    half.convertTo(f, CV_32F);
    cv::GaussianBlur(f, a, cv::Size(0, 0), 0.5);
    cv::GaussianBlur(f, b, cv::Size(0, 0), 1.0);
    cv::GaussianBlur(f, c, cv::Size(0, 0), 2.0);
    const double fine = cv::norm(a, b), coarse = cv::norm(b, c);
    return fine < kBlurredDetail * coarse;
}

std::vector<cv::Point2f> PageDetector::Corners(int target, const cv::Matx33d& h) const {
    float w = float(targets_[target]->referenceWidth), hh = float(targets_[target]->referenceHeight);
    // Pixel centres run 0..w-1; the page's outer edges are half a pixel further out.
    std::vector<cv::Point2f> ref{
        {-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, hh - 0.5f}, {-0.5f, hh - 0.5f}},
        out;
    cv::perspectiveTransform(ref, out, cv::Matx33f(h));
    return out;
}

bool PageDetector::PlausibleOutline(int target, const cv::Matx33d& h, cv::Size frameSize) const {
    // The page must lie in front of the camera: every corner on the same side of the
    // homography's projective divide (a page folded through the horizon is no page).
    float w = float(targets_[target]->referenceWidth), hh = float(targets_[target]->referenceHeight);
    int positive = 0;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, hh}, {0.0f, hh}})
        positive += h(2, 0) * x + h(2, 1) * y + h(2, 2) > 0;
    if (positive != 0 && positive != 4) return false;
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

PageAligner::Result PageDetector::Align(int t, const Frame& frame, const cv::Matx33d& h) const {
    return aligner_.Align(t, frame.images[int(targets_[t]->info.channel)], h);
}

PageAligner::Result PageDetector::Check(int t, const Frame& frame, const cv::Matx33d& h) const {
    return aligner_.Check(t, frame.images[int(targets_[t]->info.channel)], h);
}

bool PageDetector::Believable(const PageAligner::Result& r) {
    // A blurred frame matches a page loosely wherever it lies: then more of it must agree.
    return r.cells >= kMinCells && r.agreement >= kMinAgreement + kBlurredAgreement * r.blur;
}

bool PageDetector::StillThere(const PageAligner::Result& r) {
    return r.cells >= kMinCells && r.agreement >= kMinAgreement;
}

bool PageDetector::Gone(const PageAligner::Result& r) {
    return r.cells >= kMinCells && r.agreement < kGoneAgreement;
}

bool PageDetector::Verify(int t, const std::vector<cv::Point2f>& ref, const std::vector<cv::Point2f>& img,
                          const Frame& frame, Detection& out) const {
    std::vector<uchar> mask;
    cv::Mat h = cv::findHomography(ref, img, cv::RANSAC, kRansacThreshold, mask, 1000, 0.995);
    if (h.empty()) return false;
    int inliers = cv::countNonZero(mask);
    if (inliers < kMinFirstInliers) return false;
    cv::Matx33d first(h);
    if (!PlausibleOutline(t, first, frame.size)) {
        // A sparse drawing's matches bunch on it, and a homography from a small patch is free to
        // bend the page's far outline: line art is then started from the similarity the matches
        // fit (which a small patch does pin), and the alignment finds its perspective.
        if (targets_[t]->info.channel != TrackerDataSet::Channel::Lines) return false;
        std::vector<uchar> smask;
        cv::Mat a = cv::estimateAffinePartial2D(ref, img, smask, cv::RANSAC, kRansacThreshold, 2000, 0.995);
        if (a.empty() || cv::countNonZero(smask) < kMinFirstInliers) return false;
        first = cv::Matx33d(a.at<double>(0, 0), a.at<double>(0, 1), a.at<double>(0, 2), a.at<double>(1, 0),
                            a.at<double>(1, 1), a.at<double>(1, 2), 0, 0, 1);
        if (!PlausibleOutline(t, first, frame.size)) return false;
        mask = smask;
        inliers = cv::countNonZero(smask);
    }

    // Guided pass: every frame keypoint against the target keypoints the first estimate puts
    // near it. More and better-spread correspondences give a better start for the alignment.
    const auto& features = frame.features[int(targets_[t]->info.channel)];
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(points_[t], projected, cv::Matx33f(first));
    const cv::Mat& td = descriptors_[t];
    // The projected points by grid cell of the guide's radius, so each frame keypoint looks at
    // the few cells around it.
    const float cell = 2 * kGuideRadius;
    const int cols = int(frame.size.width / cell) + 1, rows = int(frame.size.height / cell) + 1;
    std::vector<std::vector<int>> grid(size_t(cols) * rows);
    for (size_t k = 0; k < projected.size(); ++k) {
        const cv::Point2f& p = projected[k];
        if (!(p.x >= 0 && p.y >= 0 && p.x < frame.size.width && p.y < frame.size.height)) continue;
        grid[size_t(int(p.y / cell)) * cols + int(p.x / cell)].push_back(int(k));
    }
    std::vector<cv::Point2f> gRef, gImg;
    for (size_t q = 0; q < features.keypoints.size(); ++q) {
        const cv::Point2f& p = features.keypoints[q].pt;
        int best = -1, bestD = kGuideMaxDistance;
        const int gx = int(p.x / cell), gy = int(p.y / cell);
        for (int y = std::max(0, gy - 1); y <= std::min(rows - 1, gy + 1); ++y)
            for (int x = std::max(0, gx - 1); x <= std::min(cols - 1, gx + 1); ++x)
                for (int k : grid[size_t(y) * cols + x]) {
                    if (std::abs(projected[k].x - p.x) > kGuideRadius ||
                        std::abs(projected[k].y - p.y) > kGuideRadius)
                        continue;
                    int d = Hamming(features.descriptors.ptr(int(q)), td.ptr(k));
                    if (d < bestD) bestD = d, best = k;
                }
        if (best >= 0) {
            gRef.push_back(points_[t][best]);
            gImg.push_back(p);
        }
    }
    cv::Matx33d estimate = first;
    std::vector<cv::Point2f> inRef, inImg;
    if (int(gRef.size()) >= kMinInliers) {
        std::vector<uchar> gMask;
        cv::Mat g = cv::findHomography(gRef, gImg, cv::USAC_MAGSAC, kGuideThreshold, gMask, 2000, 0.999);
        if (!g.empty() && cv::countNonZero(gMask) >= inliers &&
            PlausibleOutline(t, cv::Matx33d(g), frame.size)) {
            estimate = cv::Matx33d(g);
            for (size_t i = 0; i < gMask.size(); ++i)
                if (gMask[i]) inRef.push_back(gRef[i]), inImg.push_back(gImg[i]);
        }
    }
    if (inRef.empty())
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i]) inRef.push_back(ref[i]), inImg.push_back(img[i]);

    // The picture must agree: align the page image with the frame and compare them.
    PageAligner::Result aligned = Align(t, frame, estimate);
    if (aligned.aligned && !aligned.converged && Believable(aligned)) {
        PageAligner::Result second = Align(t, frame, aligned.homography);
        auto a = Corners(t, aligned.homography), b = Corners(t, second.homography);
        double moved = 0;
        for (int i = 0; i < 4; ++i) moved = std::max(moved, double(cv::norm(a[i] - b[i])));
        if (moved <= kSecondRunReach) aligned = second;
    }
    if (!aligned.converged || !Believable(aligned) || !PlausibleOutline(t, aligned.homography, frame.size))
        return false;
    if (aligned.cornerSpread > kMaxCornerSpread) return false;
    if (targets_[t]->info.channel == TrackerDataSet::Channel::Lines && aligned.ringCells >= kMinRingCells &&
        aligned.ringAgreement < kMinRingAgreement)
        return false;
    out.target = t;
    out.homography = aligned.homography;
    out.inliers = int(inRef.size());
    out.votes = int(ref.size());
    out.agreement = aligned.agreement;
    out.referencePoints = std::move(inRef);
    out.framePoints = std::move(inImg);
    return true;
}

std::vector<PageDetector::Detection> PageDetector::Detect(const Frame& frame, int maxResults,
                                                          const std::vector<int>& skip) const {
    auto found = Search(frame, maxResults, skip);
    // Frames where a page is found, and sharp ones, keep their cost.
    if (found.empty() && !targets_.empty() && LooksBlurred(frame))
        found = Search(Coarser(frame), maxResults, skip);
    return found;
}

std::vector<PageDetector::Detection> PageDetector::Search(const Frame& frame, int maxResults,
                                                          const std::vector<int>& skip) const {
    std::vector<Detection> found;
    if (targets_.empty()) return found;
    std::vector<std::vector<Match>> matches(targets_.size());
    for (int c = 0; c < PageFeatures::kChannels; ++c) {
        const auto& features = frame.features[c];
        if (!channelUsed_[c] || features.descriptors.empty()) continue;
        std::vector<std::vector<TargetIndex::Neighbour>> knn;
        index_[c].Search(features.descriptors, 3, knn);
        for (size_t q = 0; q < knn.size(); ++q) {
            auto& n = knn[q];
            if (n.empty() || n[0].distance > kMaxDistance) continue;
            const auto& best = index_[c].entry(n[0].entry);
            const cv::Point2f& bp = points_[best.target][best.keypoint];
            // The nearest candidate that is not the same page point at another scale.
            int second = kMaxDistance * 2;
            for (size_t j = 1; j < n.size(); ++j) {
                const auto& e = index_[c].entry(n[j].entry);
                if (e.target == best.target && cv::norm(points_[e.target][e.keypoint] - bp) < kSamePoint)
                    continue;
                second = n[j].distance;
                break;
            }
            if (n[0].distance >= kRatio * second) continue;
            if (std::find(skip.begin(), skip.end(), best.target) != skip.end()) continue;
            matches[best.target].push_back({best.keypoint, int(q)});
        }
    }
    std::vector<std::vector<cv::Point2f>> ref(targets_.size()), img(targets_.size());
    for (size_t t = 0; t < targets_.size(); ++t) {
        if (int(matches[t].size()) < kMinVotes) continue;
        const auto& keypoints = frame.features[int(targets_[t]->info.channel)].keypoints;
        KeepConsistent(matches[t], angles_[t], logSizes_[t], keypoints);
        for (auto& m : matches[t]) {
            ref[t].push_back(points_[t][m.ref]);
            img[t].push_back(keypoints[m.frame].pt);
        }
    }
    std::vector<int> order(targets_.size());
    std::iota(order.begin(), order.end(), 0);
    int candidates = std::min<int>(kCandidates, int(order.size()));
    std::partial_sort(order.begin(), order.begin() + candidates, order.end(),
                      [&](int a, int b) { return ref[a].size() > ref[b].size(); });
    for (int i = 0; i < candidates && int(found.size()) < maxResults; ++i) {
        int t = order[i];
        if (int(ref[t].size()) < kMinVotes) break;
        Detection d;
        if (Verify(t, ref[t], img[t], frame, d)) found.push_back(std::move(d));
    }
    std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.agreement > b.agreement; });
    return found;
}

}  // namespace arbook
