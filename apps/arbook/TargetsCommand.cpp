// arbook targets build | inspect | detect | render | track: tracker data sets from page images,
// what a data set holds, recognition on still images, synthetic camera sequences, and the tracker
// run over a camera source (measured against the truth when the frames carry it).

#include <cmath>
#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "Commands.h"
#include "OptionChecks.h"
#include "TargetsCapture.h"
#include "TargetsEval.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/TrackerBackends.h"
#include "platform/tracker/TrackerDataSet.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PageRating.h"

namespace arbook::cli {

namespace {

namespace fs = std::filesystem;

// The terminal is asked once and the answer kept, so redirecting stderr while the program runs has
// no effect on it.
bool StderrIsTerminal() {
    static const bool terminal = ::isatty(::fileno(stderr)) == 1;
    return terminal;
}

// A bar redrawn in place on a terminal; into a log or a pipe, one plain line per page.
void Progress(size_t done, size_t total, const std::string& what) {
    if (!StderrIsTerminal()) {
        // `done` counts finished pages, so the page about to start is done + 1. The closing call,
        // with done equal to total, prints nothing here.
        if (done < total) std::fprintf(stderr, "page %zu/%zu: %s\n", done + 1, total, what.c_str());
        return;
    }
    constexpr int kWidth = 30;
    // Integer division rounds down: 4 of 9 pages fill 13 of the 30 places. A total of zero shows a
    // full bar and avoids dividing by zero.
    int filled = total ? int(kWidth * done / total) : kWidth;
    // The carriage return goes back over the old bar, and the padding to 40 characters wipes out
    // the rest of a longer file name.
    std::fprintf(stderr, "\r[%s%s] %zu/%zu %-40s", std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                 done, total, what.c_str());
    // The line is ended only at the last call, so that later output starts on a line of its own.
    if (done == total) std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// "3 stars" and, under 4 stars, the reason.
std::string Rating(const PageRating& r) {
    // Gives "1 star" or, with a reason, "2 stars: " followed by it.
    return std::to_string(r.stars) + (r.stars == 1 ? " star" : " stars") + (r.reason.empty() ? "" : ": " + r.reason);
}

// Smaller images have too few pixels for the feature pyramid (OpenCV asserts on them).
constexpr int kMinImageSide = 32;

// `err` holds just the message, while what() adds source file and function; the longer text is
// used only when the short one is empty.
std::string OpenCvReason(const cv::Exception& e) {
    return "OpenCV: " + (e.err.empty() ? std::string(e.what()) : e.err);
}

// An image from outside, whole, or why not: OpenCV throws for what it cannot take (a header
// claiming billions of pixels), and its feature code asserts on images of a pixel or two.
bool ReadImage(const std::string& path, cv::Mat& image, std::string& problem) {
    // `problem` is written just before each false return and left alone on success. Detect depends
    // on that, since it tests the text and not the return value.
    try {
        image = cv::imread(path, cv::IMREAD_COLOR);
    } catch (const cv::Exception& e) {
        problem = "cannot be read as an image (" + OpenCvReason(e) + ")";
        return false;
    }
    // imread reports a missing or undecodable file with an empty image, not with an exception, so
    // both ways of failing are handled.
    if (image.empty()) {
        problem = "cannot be read as an image";
        return false;
    }
    // Both sides have to reach the minimum: an image of 31 x 400 is refused.
    if (image.cols < kMinImageSide || image.rows < kMinImageSide) {
        problem = "is " + std::to_string(image.cols) + "x" + std::to_string(image.rows) +
                  " pixels; an image needs at least " + std::to_string(kMinImageSide) + " on each side";
        return false;
    }
    return true;
}

// Works in two passes: first each page becomes a target in memory, then all are rated. Save comes
// after both, so a refused page or a low rating leaves no files behind.
int Build(const std::string& name, float width, const std::vector<std::string>& pages, const std::string& out, int minRating) {
    // Written as !(width > 0) so that NaN is refused along with zero and negatives; isfinite then
    // refuses infinity.
    if (!(width > 0) || !std::isfinite(width)) {
        std::fprintf(stderr, "arbook targets build: --width must be a positive number of scene units\n");
        return kExitBadInput;
    }
    TrackerDataSet set;
    set.set_name(name);
    // Every page is tried, so that one run names every bad one; a set with a page missing is not
    // written.
    int bad = 0;
    // Reports one page and counts it; the caller goes on to the next page itself.
    auto fail = [&](const std::string& page, const std::string& problem) {
        // A message ends the progress bar's line first, where there is one.
        std::fprintf(stderr, "%sarbook targets build: %s: %s\n", StderrIsTerminal() ? "\n" : "", page.c_str(), problem.c_str());
        ++bad;
    };
    for (size_t i = 0; i < pages.size(); ++i) {
        Progress(i, pages.size(), fs::path(pages[i]).filename().string());
        cv::Mat image;
        std::string problem;
        if (!ReadImage(pages[i], image, problem)) {
            fail(pages[i], problem);
            continue;
        }
        // The file's stem is the page's name in the set, so "a/cat.png" and "b/cat.jpg" would both
        // be "cat" and the second is refused.
        std::string target = fs::path(pages[i]).stem().string();
        bool named = false;
        // Compares with the pages already accepted; one that failed earlier does not hold on to
        // its name.
        for (auto& t : set.targets()) named = named || t.info.name == target;
        if (named) {
            fail(pages[i], "a page named " + target + " is already in the set");
            continue;
        }
        try {
            // The id is the page's position on the command line, starting at 0. Since one failure
            // stops the writing, the ids in a saved set have no gaps.
            set.targets().push_back(PageFeatures::BuildTarget(image, target, std::to_string(i), width));
        } catch (const cv::Exception& e) {
            // BuildTarget throws before push_back is entered, so the set holds no half-made
            // target.
            fail(pages[i], "cannot be made a target (" + OpenCvReason(e) + ")");
        }
    }
    Progress(pages.size(), pages.size(), "done");
    if (bad) {
        std::fprintf(stderr, "arbook targets build: %d of %zu page(s) failed; nothing was written\n", bad,
                     pages.size());
        return kExitBadInput;
    }
    // Ratings are printed for all pages before the limit is applied, so a refused run still shows
    // how each one did.
    std::vector<std::string> under;
    for (auto& t : set.targets()) {
        auto r = PageRating::Of(t);
        std::printf("%s: %s\n", t.info.name.c_str(), Rating(r).c_str());
        // The limit itself passes: with --min-rating 3, a page of 3 stars is kept and one of 2 is
        // listed.
        if (r.stars < minRating) under.push_back(t.info.name + " (" + Rating(r) + ")");
    }
    if (!under.empty()) {
        std::string list;
        for (auto& u : under) list += (list.empty() ? "" : ", ") + u;
        std::fprintf(stderr, "arbook targets build: rated under --min-rating %d: %s; nothing was written\n", minRating, list.c_str());
        return kExitBadInput;
    }
    // Reached only when each page was made into a target and none was rated under the limit.
    set.Save(out);
    std::printf("wrote %s and %s\n", (fs::path(out) / (name + ".xml")).c_str(), (fs::path(out) / (name + ".dat")).c_str());
    return kExitOk;
}

// Loads without a check of its own: an exception from here ends in the handler of the command's
// runner.
int Inspect(const std::string& file) {
    TrackerDataSet set = TrackerDataSet::Load(file);
    std::printf("data set %s (version %d), %zu targets\n", set.name().c_str(), TrackerDataSet::kVersion, set.targets().size());
    for (auto& t : set.targets()) {
        // The first size is the printed page in scene units, the second the reference image in
        // pixels.
        std::printf("  %s  id %s  %.4g x %.4g  reference %dx%d px  %s features: %d (", t.info.name.c_str(), t.info.id.c_str(),
                    t.info.width, t.info.height, t.referenceWidth, t.referenceHeight, TrackerDataSet::ChannelName(t.info.channel),
                    t.featureCount());
        // Lists keypoints and scale for each level, with a comma before all but the first.
        for (size_t l = 0; l < t.levels.size(); ++l)
            std::printf("%s%zu at %.2f", l ? ", " : "", t.levels[l].keypoints.size(), t.levels[l].scale);
        // The rating is worked out from the loaded features by the same call that Build makes
        // before saving.
        std::printf(")  rated %s\n", Rating(PageRating::Of(t)).c_str());
    }
    return kExitOk;
}

// Looks at each image by itself, without tracking. An image with no page in it is a normal result
// and does not change the exit code.
int Detect(const std::string& file, const std::vector<std::string>& images) {
    TrackerDataSet set = TrackerDataSet::Load(file);
    // Pointers into `set`, in its order. A detection's `target` is a position in this list and is
    // used below to index set.targets(), so the two orders must stay the same.
    std::vector<const TrackerDataSet::Target*> targets;
    for (auto& t : set.targets()) targets.push_back(&t);
    PageDetector detector;
    detector.Load(targets);
    int rc = kExitOk;
    for (auto& path : images) {
        cv::Mat image;
        std::string problem;
        std::vector<PageDetector::Detection> found;
        // One bad image is reported and the others are still searched.
        try {
            // When reading fails, `problem` is filled in and the detector is not called.
            if (ReadImage(path, image, problem))
                found = detector.Detect(image);
        } catch (const cv::Exception& e) {
            problem = "cannot be searched (" + OpenCvReason(e) + ")";
        }
        // One test covers both a failed read and an exception during the search.
        if (!problem.empty()) {
            std::fprintf(stderr, "arbook targets detect: %s: %s\n", path.c_str(), problem.c_str());
            rc = kExitBadInput;
            continue;
        }
        nlohmann::json line{{"image", path}, {"found", !found.empty()}};
        if (!found.empty()) {
            // Only the first detection is reported, even when the detector returns several.
            line["target"] = set.targets()[found[0].target].info.name;
            nlohmann::json corners = nlohmann::json::array();
            // Rounded to a tenth of a pixel as a double: a float 12.3 widened without this would
            // print as 12.300000190734863.
            for (auto& c : detector.Corners(found[0].target, found[0].homography))
                corners.push_back({std::round(double(c.x) * 10) / 10, std::round(double(c.y) * 10) / 10});
            line["corners"] = corners;
            line["inliers"] = found[0].inliers;
        }
        std::printf("%s\n", line.dump().c_str());
    }
    return rc;
}

int Render(const std::string& path, const std::string& out) {
    auto source = SyntheticCameraSource::Load(path);
    source->WriteSequence(out);
    std::printf("wrote %ld frames, camera.yml and groundtruth.json to %s\n", source->frameCount(), out.c_str());
    return kExitOk;
}

// Prepares everything in order: source, data set, tracking option, running camera, tracker. Then
// it handles one frame per loop. The accuracy figures come only from frames that carry their
// truth.
int Track(const std::string& file, const std::string& camera, const std::string& intrinsics, const std::string& option,
          bool quiet) {
    std::string error;
    auto source = TrackerBackends::MakeCameraSource(camera, error, intrinsics);
    if (!source) {
        std::fprintf(stderr, "arbook targets track: %s\n", error.empty() ? "no camera source" : error.c_str());
        return kExitBadInput;
    }
    // Any word other than "extended" and "multi" means normal; the check on --option limits what
    // gets this far.
    int mode = option == "extended" ? TrackingOption::Extended : option == "multi" ? TrackingOption::Multi : TrackingOption::Normal;
    OpenCvImageTracker tracker;
    tracker.AddTrackerData(file);
    if (!tracker.LoadTrackerData()) {
        std::fprintf(stderr, "arbook targets track: %s could not be loaded (see the log)\n", file.c_str());
        return kExitBadInput;
    }
    tracker.SetTrackingOption(mode);
    // The device takes over the source, so `source` is empty from here on.
    CameraDevice device(std::move(source));
    if (!device.Start()) return kExitBadInput;
    // The tracker gets a pointer to the device, and Update in the loop works from that camera.
    tracker.set_camera(&device);
    tracker.Start(TrackerType::ImageTarget);

    // pageFrames counts frames that truly show a page, split into `found` (the right page),
    // `wrong` (another page) and misses, which have no counter. falseFinds counts reports made
    // while no page is in view.
    long frames = 0, pageFrames = 0, found = 0, wrong = 0, falseFinds = 0, measured = 0, worstRecovery = 0;
    double position = 0, angle = 0, worstPosition = 0, worstAngle = 0;
    // Empty stands for no page in view. It starts empty, so a page in the very first frame counts
    // as one that has just appeared.
    std::optional<std::string> lastTruth;
    long waiting = -1;  // frames since the page in view appeared, until it is found
    for (;;) {
        device.Refresh();
        // The first refresh without a new frame ends the run; for a recorded source that is its
        // end.
        if (!device.hasNewFrame()) break;
        const CameraFrame& frame = device.currentFrame();
        // Update comes after Refresh, so the reported pose and the truth in `frame` belong to the
        // same image.
        auto state = tracker.Update();
        ++frames;
        const Trackable& t = state->trackingResult().trackable();
        nlohmann::json line{{"frame", frame.index}, {"found", t.IsValid()}};
        if (t.IsValid()) {
            line["target"] = t.name();
            line["position"] = {t.position().x, t.position().y, t.position().z};
            Vec3 e = Quat::ToEuler(t.rotation());
            line["rotation"] = {e.x, e.y, e.z};
        }
        if (frame.hasTruth) {
            // Any change of the true page restarts the wait, also a direct switch from one page to
            // another. A page that appears, is missed for two frames and is found on the third
            // gives 0, 1, 2 and so a recovery of 2 frames.
            if (frame.truthTarget != lastTruth) waiting = frame.truthTarget ? 0 : -1;
            lastTruth = frame.truthTarget;
            if (!frame.truthTarget) {
                // Adds the bool as 0 or 1.
                falseFinds += t.IsValid();
            } else {
                ++pageFrames;
                if (t.IsValid() && t.name() == *frame.truthTarget) {
                    ++found;
                    // The fourth column of the true pose is its translation, so this is a plain
                    // distance in scene units.
                    double p = glm::distance(t.position(), Vec3((*frame.truthPose)[3]));
                    double a = Quat::Angle(t.rotation(), glm::normalize(glm::quat_cast(glm::mat3(*frame.truthPose))));
                    position += p;
                    angle += a;
                    worstPosition = std::max(worstPosition, p);
                    worstAngle = std::max(worstAngle, a);
                    ++measured;
                    line["positionError"] = p;
                    line["rotationError"] = a;
                    // Both assignments belong to the `if`. Setting -1 ends the wait until the true
                    // page changes, so losing the same page later is not taken for a new recovery.
                    if (waiting >= 0) worstRecovery = std::max(worstRecovery, waiting), waiting = -1;
                } else {
                    // A miss adds nothing here; only a report of some other page does.
                    wrong += t.IsValid();
                    if (waiting >= 0) ++waiting;
                }
            }
        }
        if (!quiet) std::printf("%s\n", line.dump().c_str());
    }
    const auto& s = tracker.statistics();
    nlohmann::json summary{{"frames", frames},
                           {"detections", s.detections},
                           {"trackedFrames", s.trackedFrames},
                           {"redetections", s.redetections}};
    // The truth figures are written when a page was in view at least once or a page was reported
    // without one.
    if (pageFrames + falseFinds > 0) {
        summary["pageFrames"] = pageFrames;
        summary["foundFrames"] = found;
        summary["wrongPage"] = wrong;
        summary["foundWithoutPage"] = falseFinds;
        // Frames between a page coming into view and its first correct report.
        summary["worstFramesToRecover"] = worstRecovery;
        // The means divide by this count, so with no correct find they are left out.
        if (measured) {
            summary["meanPositionError"] = position / measured;
            summary["worstPositionError"] = worstPosition;
            summary["meanRotationErrorDegrees"] = angle / measured;
            summary["worstRotationErrorDegrees"] = worstAngle;
        }
    }
    // Printed with --quiet too, which silences just the lines per frame.
    std::printf("%s\n", nlohmann::json{{"summary", summary}}.dump().c_str());
    return kExitOk;
}

// Constructing this namespace-scope object hands over the command's name and its set-up function;
// nothing else in the file calls them.
const CommandRegistrar registrar("targets", [](CLI::App& app) -> std::function<int()> {
    app.description("Build, inspect and try tracker data sets");
    // Exactly one subcommand must be given, so CLI11 itself refuses none or two.
    app.require_subcommand(1);

    struct Options {
        std::string name, out, file, path, camera, intrinsics, option = "normal";
        bool quiet = false;
        float width = 0;
        int minRating = 0;
        std::vector<std::string> pages, images;
    };
    // One set of options serves all subcommands, and several bind the same field, as `file` and
    // `out` show. That works because a single subcommand is parsed per run.
    auto o = std::make_shared<Options>();

    auto* build = app.add_subcommand("build", "Build a data set (NAME.xml and NAME.dat) from page images");
    build->add_option("--name", o->name, "Data set name")->required();
    build->add_option("--width", o->width, "Printed page width in scene units")->required();
    build->add_option("pages", o->pages, "Page images (PNG or JPEG); each page is named after its file")->required();
    build->add_option("-o,--output", o->out, "Folder to write the data set into")->required();
    build->add_option("--min-rating", o->minRating, "Write nothing and fail when a page is rated under N stars (0-5)")
        ->check(CLI::Range(0, 5));

    auto* inspect = app.add_subcommand("inspect", "List what a data set holds");
    inspect->add_option("file", o->file, "The data set's .xml (or .dat)")->required();

    auto* detect = app.add_subcommand("detect", "Recognise pages in still images; one JSON line per image");
    detect->add_option("file", o->file, "The data set's .xml")->required();
    detect->add_option("images", o->images, "Images to search")->required();

    auto* render = app.add_subcommand("render", "Render a synthetic camera path to frames with ground truth");
    render->add_option("path", o->path, "The camera path (.json)")->required();
    render->add_option("-o,--output", o->out, "Folder for the frames")->required();

    auto* track = app.add_subcommand("track", "Run the OpenCV tracker over a camera source: a JSON line a frame, then a summary");
    track->add_option("file", o->file, "The data set's .xml")->required();
    track->add_option("--camera", o->camera, "video:FILE, images:DIR, device:N or synthetic:PATH.json")->required();
    track->add_option("--intrinsics", o->intrinsics, "OpenCV calibration file of the camera");
    track->add_option("--option", o->option, "Tracking option: normal, extended or multi")
        ->check(OneOf({"normal", "extended", "multi"}, {}, "normal, extended or multi"));
    track->add_flag("--quiet", o->quiet, "Print the summary only");

    // Called during set-up because the subcommand has to exist before the command line is parsed;
    // what it returns is called only afterwards.
    auto capture = AddTargetsCapture(app);

    auto eval = AddTargetsEval(app);

    // The subcommands are captured as plain pointers owned by `app`, so `app` must outlive this
    // runner. The copy of `o` keeps alive the fields that the options write into.
    return [o, build, inspect, detect, render, track, capture, eval]() -> int {
        try {
            // An empty answer means that another subcommand was given. A value is returned even
            // when it is 0, as the test is on the optional and not on the code inside it.
            if (auto rc = capture()) return *rc;
            if (auto rc = eval()) return *rc;
            if (build->parsed()) return Build(o->name, o->width, o->pages, o->out, o->minRating);
            if (inspect->parsed()) return Inspect(o->file);
            if (detect->parsed()) return Detect(o->file, o->images);
            if (render->parsed()) return Render(o->path, o->out);
            if (track->parsed()) return Track(o->file, o->camera, o->intrinsics, o->option, o->quiet);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "arbook targets: %s\n", e.what());
            return kExitBadInput;
        }
        return kExitUsage;
    };
});

}  // namespace

}  // namespace arbook::cli
