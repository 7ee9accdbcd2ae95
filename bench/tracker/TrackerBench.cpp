// Recognition among 1..1000 loaded pages beside the textbook pipeline of OpenCV's feature-matching
// tutorials (ORB with 1,500 features, a brute-force matcher per page with a 0.8 ratio test,
// RANSAC), on the same frame; and a tracked frame beside recognising that same page in the same
// frames. One core. Prints the medians and their ratios at the end (medians over every iteration
// of every repetition).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/TextbookDetector.h"

using namespace arbook;

namespace {

// Used when a target is built and again when the synthetic camera shows that page, so both must
// agree on the page's width for poses to come out at the right scale.
constexpr float kPageWidth = 0.2f;

// A page of random shapes, different for every seed (like the demo book's pages).
cv::Mat MakePage(int seed) {
    // The seed depends on the page index alone, 50000 for page 0 and 57919 for page 1. Adding or
    // reordering a draw below changes the shapes that follow it on every page, and so the timings
    // too.
    cv::RNG rng(50000 + seed * 7919);
    cv::Mat img(680, 480, CV_8UC3, cv::Scalar(245, 245, 245));
    for (int i = 0; i < 140; ++i) {
        cv::Scalar colour(rng.uniform(0, 230), rng.uniform(0, 230), rng.uniform(0, 230));
        cv::Point c(rng.uniform(0, img.cols), rng.uniform(0, img.rows));
        int r = rng.uniform(6, 34);
        // The upper bound of an integer uniform is exclusive, so this draws 0 to 3 and the default
        // branch is the fourth shape, a line.
        switch (rng.uniform(0, 4)) {
            case 0:
                // A thickness of -1 fills the circle, so about half are discs and the rest are
                // rings 3 pixels thick.
                cv::circle(img, c, r, colour, rng.uniform(0, 2) ? -1 : 3, cv::LINE_AA);
                break;
            case 1:
                cv::rectangle(img, c, c + cv::Point(rng.uniform(-40, 40), rng.uniform(-40, 40)), colour, -1);
                break;
            case 2: {
                std::vector<cv::Point> poly;
                // Five corners, each offset from c by up to twice r: with r = 10 the offsets run
                // from -20 to 19. The corners are not sorted, so the outline may cross itself.
                for (int k = 0; k < 5; ++k)
                    poly.push_back(c + cv::Point(rng.uniform(-2 * r, 2 * r), rng.uniform(-2 * r, 2 * r)));
                cv::fillPoly(img, std::vector<std::vector<cv::Point>>{poly}, colour, cv::LINE_AA);
                break;
            }
            default:
                cv::line(img, c, c + cv::Point(rng.uniform(-60, 60), rng.uniform(-60, 60)), colour,
                         rng.uniform(2, 6), cv::LINE_AA);
        }
    }
    // Drawn last so that no shape covers the page's dark border.
    cv::rectangle(img, cv::Point(0, 0), cv::Point(img.cols - 1, img.rows - 1), cv::Scalar(20, 20, 20), 4);
    return img;
}

// The two vectors run in parallel: pages[i] is the picture targets[i] was built from.
struct Library {
    std::vector<cv::Mat> pages;
    std::vector<TrackerDataSet::Target> targets;
};

// Grows one shared library on demand and never shrinks it, so pages already built are reused. The
// result holds at least n pages, perhaps more: after a call for 1000, Pages(1) still returns 1000,
// so callers index by their own n. Growth may move the targets, so pointers to them must be taken
// after the call and not kept across a later, larger one.
Library& Pages(size_t n) {
    static Library lib;
    while (lib.targets.size() < n) {
        int i = int(lib.targets.size());
        cv::Mat page = MakePage(i);
        lib.targets.push_back(
            PageFeatures::BuildTarget(page, "page" + std::to_string(i), std::to_string(i), kPageWidth));
        // Copying a cv::Mat copies its header and shares the pixels, so the picture itself is not
        // duplicated.
        lib.pages.push_back(page);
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

// Every iteration's time of every repetition, per benchmark.
std::map<std::string, std::vector<double>> samples;

// Takes a copy, so sorting leaves the caller's samples in the order they were measured. An even
// count gives the upper of the middle two: 1, 2, 3, 4 gives 3. No samples give 0, which main reads
// as "did not run".
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times each call of body with its own clock, beside the library's timing, and files the result in
// milliseconds under key. The library may call a benchmark function several times while it settles
// the iteration count; the samples of all those calls pile up under the same key, and median_ms
// covers them all.
template <class F>
void Timed(benchmark::State& state, const std::string& key, F&& body) {
    auto& ms = samples[key];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        // The end time is read before push_back runs, so growth of the vector stays out of the
        // sample.
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Median(ms);
}

// Shows page 0 whatever the size of the library, so the right answer is index 0 in every
// recognition benchmark and only the number of loaded pages varies.
cv::Mat QueryFrame(const Library& lib) {
    SyntheticCameraSource source({{"page0", lib.pages[0], kPageWidth}},
                                 {Key(0, "page0", {0.01f, 0.0f, 0.42f}, {-75, 10, 3})}, kCamera);
    return source.Render(0).image;
}

// Building the pages, loading the detector and rendering the frame all happen before Timed, so a
// sample holds detection alone.
void BM_Recognition(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    Library& lib = Pages(n);
    std::vector<const TrackerDataSet::Target*> targets;
    for (size_t i = 0; i < n; ++i) targets.push_back(&lib.targets[i]);
    PageDetector detector;
    detector.Load(targets);
    cv::Mat frame = QueryFrame(lib);
    int correct = 0, runs = 0;
    Timed(state, "recognition/" + std::to_string(n), [&] {
        auto found = detector.Detect(frame);
        // Only the first result is judged, and an empty result counts as a miss; the emptiness
        // test must come first because found[0] needs an element.
        correct += !found.empty() && found[0].target == 0;
        ++runs;
    });
    // Both counts are local, so this share describes the current call only, unlike median_ms.
    state.counters["found_share"] = double(correct) / runs;
}

void BM_TextbookRecognition(benchmark::State& state) {
    size_t n = size_t(state.range(0));
    Library& lib = Pages(n);
    TextbookDetector textbook;
    for (size_t i = 0; i < n; ++i) textbook.Add(lib.pages[i]);
    // The grey conversion is done once and left untimed for the textbook, while the other detector
    // is handed the colour frame.
    cv::Mat gray = PageFeatures::ToGray(QueryFrame(lib));
    int correct = 0, runs = 0;
    Timed(state, "textbook_recognition/" + std::to_string(n), [&] {
        correct += textbook.Detect(gray).page == 0;
        ++runs;
    });
    state.counters["found_share"] = double(correct) / runs;
}

// One page, ours and the textbook's turn about on the same frame, so that both meet the same
// load on a shared machine.
void BM_OneTargetTurnAbout(benchmark::State& state) {
    Library& lib = Pages(1);
    const TrackerDataSet::Target* target = &lib.targets[0];
    PageDetector detector;
    detector.Load({target});
    TextbookDetector textbook;
    textbook.Add(lib.pages[0]);
    cv::Mat frame = QueryFrame(lib), gray = PageFeatures::ToGray(frame);
    auto& ours = samples["turnabout_ours"];
    // Inserting a key into a std::map leaves references to other entries valid, so ours survives
    // this line.
    auto& theirs = samples["turnabout_textbook"];
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(detector.Detect(frame));
        // One reading ends the first sample and starts the second, so nothing falls between the
        // two.
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(textbook.Detect(gray));
        auto t2 = std::chrono::steady_clock::now();
        ours.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        theirs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.counters["ours_median_ms"] = Median(ours);
    state.counters["textbook_median_ms"] = Median(theirs);
}

// A page moving slowly in front of the camera, with the sensor's noise: what tracking sees.
std::vector<CameraFrame> Walk(const Library& lib, long frames) {
    // The keys sit on the first and last frame, 0 and 239 for a walk of 240. Every frame is
    // rendered up front, which keeps rendering out of the tracking times.
    SyntheticCameraSource source({{"page0", lib.pages[0], kPageWidth}},
                                 {Key(0, "page0", {0.0f, 0.0f, 0.45f}, {-80, 0, 0}),
                                  Key(frames - 1, "page0", {0.03f, -0.02f, 0.38f}, {-65, 12, 5})},
                                 kCamera);
    std::vector<CameraFrame> out;
    for (long i = 0; i < frames; ++i) out.push_back(source.Render(i));
    return out;
}

// The one page, as a data set file the tracker loads.
void LoadOnePage(OpenCvImageTracker& tracker, const Library& lib) {
    TrackerDataSet set;
    set.set_name("Bench");
    set.targets().push_back(lib.targets[0]);
    // The process id keeps two runs of the program at once from sharing a directory.
    std::string dir = "/tmp/arbook_bench_tracker_" + std::to_string(::getpid());
    set.Save(dir);
    tracker.AddTrackerData(dir + "/Bench.xml");
    tracker.LoadTrackerData();
    // The files may go only once LoadTrackerData has read them, and the directory last, since it
    // can be removed only when empty.
    std::remove((dir + "/Bench.xml").c_str());
    std::remove((dir + "/Bench.dat").c_str());
    std::remove(dir.c_str());
    tracker.Start(TrackerType::ImageTarget);
}

constexpr long kWalkFrames = 240;

// Following the page frame to frame (its periodic checks against the picture included).
void BM_TrackedFrame(benchmark::State& state) {
    Library& lib = Pages(1);
    auto frames = Walk(lib, kWalkFrames);
    OpenCvImageTracker tracker;
    LoadOnePage(tracker, lib);
    tracker.ProcessFrame(frames[0]);  // recognition, not timed
    long i = 1;
    Timed(state, "tracked_frame", [&] {
        tracker.ProcessFrame(frames[size_t(i)]);
        if (++i == kWalkFrames) {
            state.PauseTiming();
            // Going straight from frame 239 to frame 1 would be a jump, so the track is restarted
            // on frame 0 and the next frame is again one small step away.
            i = 1;
            tracker.Stop();
            tracker.Start(TrackerType::ImageTarget);
            tracker.ProcessFrame(frames[0]);
            state.ResumeTiming();
        }
    });
    const auto& st = tracker.statistics();
    state.counters["redetections_per_frame"] = st.frames ? double(st.redetections) / st.frames : 0;
}

// The same frames, each recognised afresh by the same tracker with the same page loaded.
void BM_RecognisedFrame(benchmark::State& state) {
    Library& lib = Pages(1);
    auto frames = Walk(lib, kWalkFrames);
    OpenCvImageTracker tracker;
    LoadOnePage(tracker, lib);
    long i = 1, found = 0, runs = 0;
    Timed(state, "recognised_frame", [&] {
        // Restarting makes the tracker drop the page it was following, so the next frame needs
        // recognition. The restart is part of the sample.
        tracker.Stop();
        tracker.Start(TrackerType::ImageTarget);
        found += tracker.ProcessFrame(frames[size_t(i)]).trackingResult().trackable().IsValid();
        ++runs;
        // Wraps to 1, not 0, so that this benchmark and the tracked one time the same frames, 1 to
        // 239.
        if (++i == kWalkFrames) i = 1;
    });
    state.counters["found_share"] = double(found) / runs;
}

BENCHMARK(BM_Recognition)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// There is no textbook run at 1000 pages; main then finds no samples for it and prints that row
// without a ratio.
BENCHMARK(BM_TextbookRecognition)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OneTargetTurnAbout)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TrackedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_RecognisedFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the benchmarks: it keeps OpenCV's own parallel loops on one thread for both
    // sides.
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Checks count first because operator[] would insert an empty entry. A benchmark left out by a
    // filter gives 0, and the lines below skip what they cannot compare.
    auto get = [](const std::string& k) { return samples.count(k) ? Median(samples[k]) : 0.0; };
    std::printf("\nMedians on one core (ms) and ratios:\n");
    for (int n : {1, 10, 100, 1000}) {
        std::string k = std::to_string(n);
        double ours = get("recognition/" + k), textbook = get("textbook_recognition/" + k);
        if (ours <= 0) continue;
        std::printf("  recognition, %4d targets: %8.2f ms", n, ours);
        // Above 1 means ours is faster: 10 ms against 2 ms prints 5.00x.
        if (textbook > 0)
            std::printf("   textbook %9.2f ms   textbook/ours %6.2fx", textbook, textbook / ours);
        std::printf("\n");
    }
    if (get("turnabout_ours") > 0)
        std::printf(
            "  one target, turn about on the same frame: ours %.2f ms   textbook %.2f ms   textbook/ours "
            "%.2fx\n",
            get("turnabout_ours"), get("turnabout_textbook"),
            get("turnabout_textbook") / get("turnabout_ours"));
    // A hundredfold library: a ratio near 1 means the time hardly depends on its size, near 100
    // that it grows in proportion.
    if (get("recognition/10") > 0 && get("recognition/1000") > 0)
        std::printf("  recognition 1000 targets / 10 targets: %.2fx\n",
                    get("recognition/1000") / get("recognition/10"));
    // Unlike the median, the mean shows rare slow frames: nine samples of 1 ms and one of 11 ms
    // have median 1 and mean 2.
    auto mean = [](const std::string& k) {
        if (!samples.count(k) || samples[k].empty()) return 0.0;
        double sum = 0;
        for (double v : samples[k]) sum += v;
        return sum / samples[k].size();
    };
    if (get("tracked_frame") > 0 && get("recognised_frame") > 0) {
        std::printf(
            "  tracked frame %.3f ms   the same frame recognised %.2f ms   recognised/tracked %.1fx\n",
            get("tracked_frame"), get("recognised_frame"), get("recognised_frame") / get("tracked_frame"));
        // The means count the checks against the picture every few frames.
        std::printf("  means: tracked frame %.3f ms   recognised %.2f ms   recognised/tracked %.1fx\n",
                    mean("tracked_frame"), mean("recognised_frame"),
                    mean("recognised_frame") / mean("tracked_frame"));
    }
    return 0;
}
