// Recognition among 1..1000 loaded pages and per-frame tracking, each beside the classic
// detect-and-match-every-frame pipeline of OpenCV's feature-matching tutorial (ORB, brute-force
// k-NN per target, ratio test, RANSAC homography), on one core. Prints the ratios at the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PlanarPose.h"

using namespace arbook;

namespace {

constexpr float kPageWidth = 0.2f;

// A page of random shapes, different for every seed (like the demo book's pages).
cv::Mat MakePage(int seed) {
    cv::RNG rng(50000 + seed * 7919);
    cv::Mat img(680, 480, CV_8UC3, cv::Scalar(245, 245, 245));
    for (int i = 0; i < 140; ++i) {
        cv::Scalar colour(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230));
        cv::Point c(rng.uniform(0, img.cols), rng.uniform(0, img.rows));
        int r = rng.uniform(6, 34);
        switch (rng.uniform(0, 4)) {
        case 0: cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA); break;
        case 1: cv::rectangle(img, c, c + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, -1); break;
        case 2: {
            std::vector<cv::Point> poly;
            for (int k = 0; k < 5; ++k) poly.push_back(c + cv::Point(rng.uniform(-2 * r, 2 * r), rng.uniform(-2 * r, 2 * r)));
            cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
            break;
        }
        default: cv::line(img, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), colour, rng.uniform(2, 6), cv::LINE_AA);
        }
    }
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
    return img;
}

struct Library {
    std::vector<cv::Mat> pages;  // only the first: the one the camera looks at
    std::vector<TrackerDataSet::Target> targets;
};

Library& Pages(size_t n) {
    static Library lib;
    while (lib.targets.size() < n) {
        int i = int(lib.targets.size());
        cv::Mat page = MakePage(i);
        lib.targets.push_back(PageFeatures::BuildTarget(page, "page" + std::to_string(i), std::to_string(i), kPageWidth));
        if (lib.pages.empty()) lib.pages.push_back(page);
    }
    return lib;
}

SyntheticCameraSource::Key Key(long frame, const std::string& page, Vec3 position, Vec3 euler) {
    SyntheticCameraSource::Key k;
    k.frame = frame;
    k.page = page;
    k.position = position;
    k.rotation = Quat::Euler(euler);
    return k;
}

const CameraIntrinsics kCamera = CameraIntrinsics::FromFieldOfView(640, 480, 48);

// The baseline: every frame, ORB, then brute-force matching against every target in turn.
struct Baseline {
    struct Result {
        int target = -1;
        cv::Matx33d homography;
    };
    std::vector<cv::Mat> descriptors;
    std::vector<std::vector<cv::Point2f>> points;
    cv::Ptr<cv::ORB> orb = cv::ORB::create(1000);
    cv::BFMatcher matcher{cv::NORM_HAMMING};

    explicit Baseline(const std::vector<TrackerDataSet::Target>& targets, size_t n) {
        for (size_t t = 0; t < n; ++t) {
            cv::Mat d;
            std::vector<cv::Point2f> p;
            for (auto& l : targets[t].levels) {
                d.push_back(l.descriptors);
                for (auto& k : l.keypoints) p.push_back(k.pt);
            }
            descriptors.push_back(d);
            points.push_back(p);
        }
    }
    Result Detect(const cv::Mat& gray) {
        std::vector<cv::KeyPoint> kps;
        cv::Mat desc;
        orb->detectAndCompute(gray, cv::noArray(), kps, desc);
        Result best;
        size_t bestGood = 0;
        std::vector<cv::Point2f> bestRef, bestImg;
        for (size_t t = 0; t < descriptors.size(); ++t) {
            std::vector<std::vector<cv::DMatch>> knn;
            matcher.knnMatch(desc, descriptors[t], knn, 2);
            std::vector<cv::Point2f> ref, img;
            for (auto& m : knn)
                if (m.size() == 2 && m[0].distance < 0.75f * m[1].distance) {
                    ref.push_back(points[t][m[0].trainIdx]);
                    img.push_back(kps[m[0].queryIdx].pt);
                }
            if (ref.size() > bestGood) bestGood = ref.size(), best.target = int(t), bestRef = ref, bestImg = img;
        }
        if (bestGood < 10) return {};
        cv::Mat h = cv::findHomography(bestRef, bestImg, cv::RANSAC, 5.0);
        if (h.empty()) return {};
        best.homography = cv::Matx33d(h);
        return best;
    }
};

std::map<std::string, double> medians;  // benchmark name -> median ms

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <class F>
void Timed(benchmark::State& state, const std::string& key, F&& body) {
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    medians[key] = Median(ms);
    state.counters["median_ms"] = medians[key];
}

cv::Mat QueryFrame(const Library& lib) {
    SyntheticCameraSource source({{"page0", lib.pages[0], kPageWidth}}, {Key(0, "page0", {0.01f, 0.0f, 0.42f}, {-75, 10, 3})},
                                 kCamera);
    return PageFeatures::ToGray(source.Render(0).image);
}

void BM_Recognition(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    Library& lib = Pages(n);
    std::vector<const TrackerDataSet::Target*> targets;
    for (size_t i = 0; i < n; ++i) targets.push_back(&lib.targets[i]);
    PageDetector detector;
    detector.Load(targets);
    cv::Mat gray = QueryFrame(lib);
    int correct = 0, runs = 0;
    Timed(state, "recognition/" + std::to_string(n), [&] {
        auto found = detector.Detect(PageFeatures::Detect(gray), gray.size());
        correct += !found.empty() && found[0].target == 0;
        ++runs;
    });
    state.counters["found_share"] = double(correct) / runs;
}

void BM_BaselineRecognition(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    Library& lib = Pages(n);
    Baseline baseline(lib.targets, n);
    cv::Mat gray = QueryFrame(lib);
    int correct = 0, runs = 0;
    Timed(state, "baseline_recognition/" + std::to_string(n), [&] {
        correct += baseline.Detect(gray).target == 0;
        ++runs;
    });
    state.counters["found_share"] = double(correct) / runs;
}

// A page moving slowly in front of the camera: what tracking sees at 60 fps.
std::unique_ptr<SyntheticCameraSource> Walk(const Library& lib, long frames) {
    return std::make_unique<SyntheticCameraSource>(
        std::vector<SyntheticCameraSource::Page>{{"page0", lib.pages[0], kPageWidth}},
        std::vector<SyntheticCameraSource::Key>{Key(0, "page0", {0.0f, 0.0f, 0.45f}, {-80, 0, 0}),
                                                Key(frames - 1, "page0", {0.03f, -0.02f, 0.38f}, {-65, 12, 5})},
        kCamera);
}

double PoseAngleError(const Mat4& pose, const Mat4& truth) {
    return Quat::Angle(glm::normalize(glm::quat_cast(glm::mat3(pose))), glm::normalize(glm::quat_cast(glm::mat3(truth))));
}

std::map<std::string, double> poseError;  // mean degrees
std::map<std::string, double> positionError;  // mean mm

void BM_TrackedFrame(benchmark::State& state) {
    Library& lib = Pages(10);
    constexpr long kFrames = 240;
    auto source = Walk(lib, kFrames);
    std::vector<CameraFrame> frames;
    for (long i = 0; i < kFrames; ++i) frames.push_back(source->Render(i));
    OpenCvImageTracker tracker;
    TrackerDataSet set;
    set.set_name("Bench");
    for (size_t i = 0; i < 10; ++i) set.targets().push_back(lib.targets[i]);
    std::string dir = "/tmp/arbook_bench_tracker";
    set.Save(dir);
    tracker.AddTrackerData(dir + "/Bench.xml");
    tracker.LoadTrackerData();
    tracker.Start(TrackerType::ImageTarget);
    tracker.ProcessFrame(frames[0]);  // recognition, not timed
    long i = 1;
    double angle = 0, position = 0;
    int measured = 0;
    Timed(state, "tracked_frame", [&] {
        const CameraFrame& f = frames[size_t(i)];
        TrackingState s = tracker.ProcessFrame(f);
        if (s.trackingResult().trackable().IsValid()) {
            angle += PoseAngleError(s.trackingResult().trackable().pose(), *f.truthPose);
            position += 1000 * glm::distance(s.trackingResult().trackable().position(), Vec3((*f.truthPose)[3]));
            ++measured;
        }
        if (++i == kFrames) {
            state.PauseTiming();
            i = 1;
            tracker.Stop();
            tracker.Start(TrackerType::ImageTarget);
            tracker.ProcessFrame(frames[0]);
            state.ResumeTiming();
        }
    });
    const auto& st = tracker.statistics();
    state.counters["redetect_per_tracked"] = st.trackedFrames ? double(st.redetections) / st.trackedFrames : 0;
    poseError["tracked_frame"] = angle / std::max(1, measured);
    positionError["tracked_frame"] = position / std::max(1, measured);
    state.counters["mean_rot_err_deg"] = poseError["tracked_frame"];
    state.counters["mean_pos_err_mm"] = positionError["tracked_frame"];
}

void BM_BaselineFrame(benchmark::State& state) {
    Library& lib = Pages(10);
    constexpr long kFrames = 240;
    auto source = Walk(lib, kFrames);
    std::vector<CameraFrame> frames;
    for (long i = 0; i < kFrames; ++i) frames.push_back(source->Render(i));
    Baseline baseline(lib.targets, 10);
    const auto& t = lib.targets[0];
    PageGeometry page{t.referenceWidth, t.referenceHeight, t.info.width, t.info.height};
    long i = 0;
    double angle = 0, position = 0;
    int measured = 0;
    Timed(state, "baseline_frame", [&] {
        const CameraFrame& f = frames[size_t(i)];
        auto r = baseline.Detect(PageFeatures::ToGray(f.image));
        Mat4 pose;
        if (r.target == 0 && PlanarPose::FromHomography(r.homography, page, f.intrinsics, pose)) {
            angle += PoseAngleError(pose, *f.truthPose);
            position += 1000 * glm::distance(Vec3(pose[3]), Vec3((*f.truthPose)[3]));
            ++measured;
        }
        i = (i + 1) % kFrames;
    });
    poseError["baseline_frame"] = angle / std::max(1, measured);
    positionError["baseline_frame"] = position / std::max(1, measured);
    state.counters["mean_rot_err_deg"] = poseError["baseline_frame"];
    state.counters["mean_pos_err_mm"] = positionError["baseline_frame"];
}

BENCHMARK(BM_Recognition)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BaselineRecognition)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_TrackedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_BaselineFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

double Graf13CornerError() {
    const std::string data = "/usr/share/doc/opencv-doc/examples/data/";
    cv::Mat graf1 = cv::imread(data + "graf1.png"), graf3 = cv::imread(data + "graf3.png");
    if (graf1.empty() || graf3.empty()) return -1;
    auto target = PageFeatures::BuildTarget(graf1, "graf", "0", 1.0f);
    PageDetector detector;
    detector.Load({&target});
    auto found = detector.Detect(PageFeatures::Detect(PageFeatures::ToGray(graf3)), graf3.size());
    if (found.empty()) return -1;
    cv::FileStorage fs(data + "H1to3p.xml", cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    double sx = double(graf1.cols) / target.referenceWidth, sy = double(graf1.rows) / target.referenceHeight;
    cv::Matx33d imageFromRef(sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1);
    cv::Matx33d h = found[0].homography * imageFromRef.inv();
    std::vector<cv::Point2f> c{{0, 0}, {float(graf1.cols), 0}, {float(graf1.cols), float(graf1.rows)}, {0, float(graf1.rows)}}, a, b;
    cv::perspectiveTransform(c, a, cv::Matx33f(h));
    cv::perspectiveTransform(c, b, cv::Matx33f(cv::Matx33d(truth)));
    double e = 0;
    for (int i = 0; i < 4; ++i) e += cv::norm(a[i] - b[i]) / 4;
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    auto get = [](const std::string& k) { return medians.count(k) ? medians[k] : 0.0; };
    std::printf("\nMedians on one core (ms) and ratios:\n");
    for (int n : {1, 10, 100, 1000}) {
        std::string k = std::to_string(n);
        double ours = get("recognition/" + k), base = get("baseline_recognition/" + k);
        if (ours > 0) std::printf("  recognition, %4d targets: %8.2f ms   baseline %9.2f ms   baseline/ours %6.1fx\n", n, ours, base,
                                  ours > 0 ? base / ours : 0);
    }
    if (get("recognition/10") > 0 && get("recognition/1000") > 0)
        std::printf("  recognition 1000 targets / 10 targets: %.2fx\n", get("recognition/1000") / get("recognition/10"));
    if (get("tracked_frame") > 0)
        std::printf("  tracked frame %.3f ms   baseline frame %.2f ms   baseline/tracked %.1fx\n"
                    "  mean rotation error: tracked %.2f deg, baseline %.2f deg; mean position error: tracked %.2f mm, baseline %.2f mm\n",
                    get("tracked_frame"), get("baseline_frame"), get("baseline_frame") / get("tracked_frame"),
                    poseError["tracked_frame"], poseError["baseline_frame"], positionError["tracked_frame"],
                    positionError["baseline_frame"]);
    std::printf("  graf1 -> graf3 mean corner error: %.2f px\n", Graf13CornerError());
    return 0;
}
