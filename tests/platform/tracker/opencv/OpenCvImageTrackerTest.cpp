/*
 * Feeds drawn camera frames to the OpenCV tracker and compares the pages it reports with the poses
 * or corners they were drawn from. The tests cover accuracy, steadiness, tracking options, pages
 * partly hidden or out of view, unusable frames and broken data files. A fixture builds two data
 * sets from the demo pages, while tests on line drawings build their own. Frames go in one after
 * another to the same tracker, since what it reports for a frame can depend on the frames before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/core/Log.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PlanarPose.h"
#include "platform/tracker/opencv/TrackerViews.h"
#include "support/ScratchDir.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

const fs::path kPages = fs::path(ARBOOK_SOURCE_DIR) / "content/demo/assets/pages";
// Scene units, used both for building the data sets and for drawing the pages. If the two
// differed, tracked distances would be off by their ratio.
constexpr float kPageWidth = 0.2f;

SyntheticCameraSource::Page LoadPage(const std::string& name) {
    return {name, cv::imread((kPages / (name + ".png")).string(), cv::IMREAD_COLOR), kPageWidth};
}

// By default the page is centred 0.45 units in front of the camera, and the turn of -90 degrees
// about x stands it up to face the lens. Without a page name the key starts a stretch of empty
// frames.
SyntheticCameraSource::Key At(long frame, std::optional<std::string> page, Vec3 position = {0, 0, 0.45f},
                              Vec3 euler = {-90, 0, 0}) {
    SyntheticCameraSource::Key k;
    k.frame = frame;
    k.page = std::move(page);
    k.position = position;
    k.rotation = Quat::Euler(euler);
    return k;
}

// The data sets are built once per suite and shared by its tests, so a test must not change them
// on disk; the one that damages files works on copies. page4 is kept in a set of its own, which
// lets a test tell which of the two sets was loaded.
class OpenCvTracker : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = fs::temp_directory_path() / ("arbook_opencv_tracker_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        TrackerDataSet set;
        set.set_name("Book");
        for (const char* name : {"page1", "page2", "page3"})
            set.targets().push_back(PageFeatures::BuildTarget(LoadPage(name).image, name, name, kPageWidth));
        set.Save(dir.string());
        TrackerDataSet other;
        other.set_name("Other");
        other.targets().push_back(PageFeatures::BuildTarget(LoadPage("page4").image, "page4", "page4", kPageWidth));
        other.Save(dir.string());
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // Takes the tracker through the order used in these tests: name the list, load it, start. With
    // the default set, page4 is unknown to the tracker.
    void Load(OpenCvImageTracker& tracker, const std::string& set = "Book") {
        tracker.AddTrackerData((dir / (set + ".xml")).string());
        ASSERT_TRUE(tracker.LoadTrackerData());
        tracker.Start(TrackerType::ImageTarget);
    }

    static fs::path dir;
};
fs::path OpenCvTracker::dir;

struct PoseError {
    double position;  // scene units
    double angle;     // degrees
};

// Angle between rotations in degrees, precise for tiny angles (unlike an arc cosine of floats).
double AngleBetween(const Quaternion& a, const Quaternion& b) {
    // d is the turn from a to b. Its vector part has the length of the sine of half the angle and
    // w is the cosine, so atan2 gives that half. Taking the absolute value of w treats d and -d,
    // which are the same rotation, alike and keeps the result within 0 to 180 degrees.
    glm::dquat d = glm::inverse(glm::dquat(a)) * glm::dquat(b);
    double v = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return 2.0 * std::atan2(v, std::abs(d.w)) * 180.0 / M_PI;
}

// Expects truth to be a rotation and a translation without scale, since its upper 3 by 3 part is
// turned straight into a quaternion.
PoseError Compare(const Trackable& t, const Mat4& truth) {
    Quaternion q = glm::normalize(glm::quat_cast(glm::mat3(truth)));
    return {glm::distance(t.position(), Vec3(truth[3])), Quat::Angle(t.rotation(), q)};
}

}  // namespace

TEST_F(OpenCvTracker, FollowsPagesAlongAPathWithSmallPoseErrorAndNothingOnEmptyFrames) {
    // The keys give no page on frames 0 to 3, page1 on 4 to 28, none on 29 to 32 and page2 on 33
    // to 44: 45 frames, 37 of them with a page. The gap makes the tracker drop one page before it
    // has to find the other.
    SyntheticCameraSource source({LoadPage("page1"), LoadPage("page2")},
                                 {At(0, std::nullopt), At(4, "page1", {0, 0, 0.45f}, {-90, 0, 0}),
                                  At(28, "page1", {0.04f, -0.02f, 0.36f}, {-70, 12, 4}), At(29, std::nullopt),
                                  At(33, "page2", {-0.02f, 0.01f, 0.5f}, {-100, -8, 0}),
                                  At(44, "page2", {0.0f, 0.02f, 0.42f}, {-85, 10, -5})},
                                 CameraIntrinsics::FromFieldOfView(640, 480, 48));
    OpenCvImageTracker tracker;
    Load(tracker);
    double worstPosition = 0, worstAngle = 0, sumAngle = 0;
    int withPage = 0, missed = 0;
    for (long i = 0; i < source.frameCount(); ++i) {
        CameraFrame frame = source.Render(i);
        TrackingState state = tracker.ProcessFrame(frame);
        const Trackable& t = state.trackingResult().trackable();
        if (!frame.truthTarget) {
            EXPECT_FALSE(t.IsValid()) << "frame " << i << " has no page but " << t.name() << " was reported";
            continue;
        }
        ++withPage;
        // Misses are counted here and judged after the loop, so a bad run still prints its figures
        // for all frames.
        if (!t.IsValid()) {
            ++missed;
            continue;
        }
        EXPECT_EQ(t.name(), *frame.truthTarget) << "frame " << i;
        auto e = Compare(t, *frame.truthPose);
        if (getenv("ARBOOK_VERBOSE")) std::printf("frame %ld: %.2f mm %.2f deg\n", i, e.position * 1000, e.angle);
        worstPosition = std::max(worstPosition, e.position);
        worstAngle = std::max(worstAngle, e.angle);
        sumAngle += e.angle;
    }
    // The max keeps this from dividing by zero when no page was tracked at all.
    double meanAngle = sumAngle / std::max(1, withPage - missed);
    std::printf("worst position error %.2f mm, rotation error worst %.2f deg mean %.2f deg, %d of %d page frames missed\n",
                worstPosition * 1000, worstAngle, meanAngle, missed, withPage);
    EXPECT_EQ(missed, 0) << "each page is found on the first frame it appears";
    EXPECT_LT(worstPosition, 0.002);
    // Near a frontal view a page's tilt shows only as sub-pixel perspective: the worst frame is far
    // from the mean.
    EXPECT_LT(worstAngle, 4.0);
    EXPECT_LT(meanAngle, 1.0);
    const auto& s = tracker.statistics();
    // Multiplied out instead of divided, so it stays in whole numbers and also holds for 0 tracked
    // frames. With 36 tracked frames, 3 re-detections pass (30 <= 36) and 4 do not.
    EXPECT_LE(s.redetections * 10, s.trackedFrames) << "re-detection in at most one tracked frame in ten";
}

TEST_F(OpenCvTracker, StillCameraGivesASteadyPose) {
    // Both keys are the same pose, so the page stands still for frames 0 to 15 and any movement
    // measured is error.
    SyntheticCameraSource source({LoadPage("page3")}, {At(0, "page3", {0.01f, 0.0f, 0.4f}, {-75, 10, 0}), At(15, "page3", {0.01f, 0.0f, 0.4f}, {-75, 10, 0})},
                                 CameraIntrinsics::FromFieldOfView(640, 480, 48), 3.0f);
    OpenCvImageTracker tracker;
    Load(tracker);
    std::vector<Trackable> seen;
    for (long i = 0; i < source.frameCount(); ++i) {
        TrackingState state = tracker.ProcessFrame(source.Render(i));
        ASSERT_TRUE(state.trackingResult().trackable().IsValid()) << "frame " << i;
        seen.push_back(state.trackingResult().trackable());
    }
    double jitterPosition = 0, jitterAngle = 0;
    for (size_t i = 1; i < seen.size(); ++i) {
        // Neighbouring frames are compared, so this measures shaking; a slow drift made of small
        // steps would not show.
        jitterPosition = std::max<double>(jitterPosition, glm::distance(seen[i].position(), seen[i - 1].position()));
        // The limit below is 0.05 degrees. An arc cosine in floats is too coarse for that: a
        // half-angle cosine one float step below 1 already means about 0.04 degrees.
        jitterAngle = std::max(jitterAngle, AngleBetween(seen[i].rotation(), seen[i - 1].rotation()));
    }
    std::printf("frame-to-frame jitter: %.3f mm, %.4f deg\n", jitterPosition * 1000, jitterAngle);
    EXPECT_LT(jitterPosition, 0.0001);
    EXPECT_LT(jitterAngle, 0.05);
}

TEST_F(OpenCvTracker, ExtendedModeHoldsALostPageBrieflyAndNormalModeDoesNot) {
    SyntheticCameraSource source({LoadPage("page1")}, {At(0, "page1"), At(3, std::nullopt), At(6, std::nullopt)},
                                 CameraIntrinsics::FromFieldOfView(640, 480, 48));
    for (int option : {TrackingOption::Normal, TrackingOption::Extended}) {
        OpenCvImageTracker tracker;
        Load(tracker);
        tracker.SetTrackingOption(option);
        std::vector<bool> valid;
        for (long i = 0; i < source.frameCount(); ++i)
            valid.push_back(tracker.ProcessFrame(source.Render(i)).trackingResult().trackable().IsValid());
        EXPECT_TRUE(valid[0] && valid[2]);
        // Frames 0 to 2 show the page and 3 to 6 do not, so frame 4 is the second one without it:
        // extended mode still reports the page there, normal mode has dropped it.
        EXPECT_EQ(valid[4], option == TrackingOption::Extended) << "option " << option;
    }
}

TEST_F(OpenCvTracker, MultiModeFollowsTwoPagesAndNormalModeOne) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    CameraFrame frame;
    frame.intrinsics = k;
    frame.image = cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 100, 110));
    // Draws both pages into one picture. Each is 0.2 wide and centred 0.11 to one side, which
    // leaves a gap of 0.02 between them.
    for (auto [name, x] : {std::pair{"page1", -0.11f}, std::pair{"page2", 0.11f}}) {
        cv::Mat image = LoadPage(name).image;
        // The height follows from the proportions of the image, so the page is not stretched when
        // drawn.
        PageGeometry g{image.cols, image.rows, kPageWidth, kPageWidth * image.rows / image.cols};
        cv::Matx33d h = PlanarPose::HomographyOf(PoseMatrix(Vec3(x, 0, 0.42f), Quat::Euler(-90, 0, 0)), g, k);
        // BORDER_TRANSPARENT leaves pixels outside the page as they were; otherwise drawing the
        // second page would wipe out the first.
        cv::warpPerspective(image, frame.image, h, frame.image.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    }
    for (int option : {TrackingOption::Normal, TrackingOption::Multi}) {
        OpenCvImageTracker tracker;
        Load(tracker);
        tracker.SetTrackingOption(option);
        TrackingState state;
        // The same frame goes in three times and only the last state is checked, so the second
        // page need not be found on the first pass.
        for (int i = 0; i < 3; ++i) state = tracker.ProcessFrame(frame);
        std::vector<std::string> names;
        for (auto& t : state.trackingResult().trackables()) names.push_back(t.name());
        // Sorted because the order in which pages are reported is not part of what is tested.
        std::sort(names.begin(), names.end());
        if (option == TrackingOption::Multi) {
            EXPECT_EQ(names, (std::vector<std::string>{"page1", "page2"}));
        } else {
            EXPECT_EQ(names.size(), 1u);
        }
        // The accessor for a single page has to agree with the head of the list, so that callers
        // of either see the same page.
        EXPECT_EQ(state.trackingResult().trackable().name(), state.trackingResult().trackables().front().name());
    }
}

TEST_F(OpenCvTracker, StoppedTrackerOrAFramelessCameraGivesNoState) {
    OpenCvImageTracker tracker;
    Load(tracker);
    CameraDevice camera;
    tracker.set_camera(&camera);
    // An empty optional means no frame was processed, which is different from a state that holds
    // no page.
    EXPECT_FALSE(tracker.Update().has_value()) << "no frame this engine frame";
    tracker.Stop();
    EXPECT_FALSE(tracker.isStarted());
    EXPECT_FALSE(tracker.Update().has_value());
}

TEST_F(OpenCvTracker, UnusableCameraFramesAreReportedOnceAndTrackNothing) {
    LogCapture log;
    OpenCvImageTracker tracker;
    Load(tracker);
    CameraFrame tiny;
    tiny.index = 3;
    tiny.image = cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(0));
    CameraFrame wide;
    // Large enough but 16 bits deep, so it is refused for a different reason than the first frame.
    wide.image = cv::Mat(480, 640, CV_16UC3, cv::Scalar::all(0));
    EXPECT_FALSE(tracker.ProcessFrame(tiny).trackingResult().trackable().IsValid());
    EXPECT_FALSE(tracker.ProcessFrame(wide).trackingResult().trackable().IsValid());
    auto errors = log.Messages(LogLevel::Error);
    // Two bad frames give one message, about the first. Its depth 0 is OpenCV's CV_8U, so that
    // frame fails on size alone.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Image tracker: camera frame 3 is 10x10 with 3 channels of depth 0; frames must be 8-bit grey, BGR or "
                         "BGRA and at least 64x48");
}


namespace {

std::vector<cv::Point2f> Shifted(const std::vector<cv::Point2f>& q, cv::Point2f by) {
    std::vector<cv::Point2f> out;
    for (auto& p : q) out.push_back(p + by);
    return out;
}

// The intrinsics are fixed for 640 by 480, so the image of the view has to have that size.
CameraFrame Frame(const arbook::testing::View& v, long index) {
    CameraFrame f;
    f.image = v.image;
    f.index = index;
    f.intrinsics = CameraIntrinsics::FromFieldOfView(640, 480, 48);
    return f;
}

}  // namespace

TEST_F(OpenCvTracker, KeepsAPageThatAHandCoversOrThatLeavesTheFrameByHalf) {
    cv::Mat page = LoadPage("page2").image;
    // Corners go round from the top left to the top right, bottom right and bottom left. The
    // reported corners are compared in this order.
    const std::vector<cv::Point2f> quad{{170, 90}, {420, 100}, {440, 420}, {150, 410}};
    OpenCvImageTracker tracker;
    Load(tracker);
    // Frames 0 to 29 bring in the hand and 30 to 59 slide the page. One tracker runs through both,
    // so it enters the slide with what it kept under the hand. The last shift is 29 * 12 = 348
    // pixels, which puts the page at about x = 498 to 788 in a frame 640 wide.
    for (long i = 0; i < 60; ++i) {
        arbook::testing::Look look{1.0, 0.9, 4, uint64_t(i)};
        arbook::testing::View v;
        if (i < 30) {
            // A hand comes in from the right and covers up to about a third of the page.
            v = arbook::testing::Place(page, quad, look);
            // Grows over 20 frames and then stays at 1. The hand's end moves from x = 640 to 310,
            // and is at 475 on frame 10.
            float reach = std::min(1.0f, i / 20.0f);
            cv::Mat covered = v.image.clone();
            arbook::testing::Hand(covered, {640, 300}, {640 - reach * 330, 280}, 110);
            v.image = covered;
        } else {
            // Then the page slides right until half of it is out of the frame.
            v = arbook::testing::Place(page, Shifted(quad, {float(i - 30) * 12.0f, 0}), look);
        }
        auto state = tracker.ProcessFrame(Frame(v, i));
        const Trackable& t = state.trackingResult().trackable();
        ASSERT_TRUE(t.IsValid()) << "frame " << i;
        EXPECT_EQ(t.name(), "page2");
        std::vector<cv::Point2f> corners;
        for (auto& c : t.imageCorners()) corners.emplace_back(c.x, c.y);
        // Corners beyond the edge of the frame count as well, so they have to be worked out from
        // the part still in view.
        EXPECT_LT(arbook::testing::CornerError(corners, v.corners), 3.0) << "frame " << i;
    }
}

TEST(OpenCvTrackerFlicker, AColouredInPageHeldStillWithNoiseIsNeverLostNorFoundAgain) {
    arbook::testing::ScratchDir dir;
    TrackerDataSet set;
    set.set_name("Coloring");
    set.targets().push_back(PageFeatures::BuildTarget(arbook::testing::LineArt(4), "coloring", "0", kPageWidth));
    set.Save(dir.path());
    OpenCvImageTracker tracker;
    tracker.AddTrackerData(dir.path() + "/Coloring.xml");
    ASSERT_TRUE(tracker.LoadTrackerData());
    tracker.Start(TrackerType::ImageTarget);
    // The set was built from the bare drawing, while the frames show it coloured in, so matching
    // has to rest on what the two have in common.
    cv::Mat coloured = arbook::testing::ColourIn(arbook::testing::LineArt(4), 4);
    const std::vector<cv::Point2f> quad{{200, 110}, {430, 125}, {445, 400}, {185, 390}};
    // The fixed seed gives the same tremor on every run.
    cv::RNG tremor(5);
    int found = 0, lost = 0;
    bool was = false;
    for (long i = 0; i < 60; ++i) {
        auto q = Shifted(quad, {float(tremor.gaussian(0.3)), float(tremor.gaussian(0.3))});
        auto v = arbook::testing::Place(coloured, q, {1.2, 0.75, 6, uint64_t(100 + i)});
        bool is = tracker.ProcessFrame(Frame(v, i)).trackingResult().trackable().IsValid();
        // Counts changes and not frames: found goes up when a page is there after a frame without
        // it, lost on the reverse. One found and no lost mean a single unbroken run up to the last
        // frame, wherever it began.
        found += is && !was;
        lost += was && !is;
        was = is;
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(lost, 0);
}

namespace {

// Follows a sparse drawing (a few shapes in a printed frame) along `path` (the page's corners at
// each frame): the frames tracked and the worst corner error. Once much of the page has left the
// frame the followed points all sit on the part still in view, and lines of the drawing are cut by
// the frame's edge.
std::pair<int, double> FollowSparsePage(const std::vector<std::vector<cv::Point2f>>& path) {
    arbook::testing::ScratchDir dir;
    TrackerDataSet set;
    set.set_name("Sparse");
    const cv::Mat page = arbook::testing::LineArt(5, 3);
    set.targets().push_back(PageFeatures::BuildTarget(page, "sparse", "0", kPageWidth));
    set.Save(dir.path());
    OpenCvImageTracker tracker;
    tracker.AddTrackerData(dir.path() + "/Sparse.xml");
    // An EXPECT, since ASSERT macros return without a value and cannot be used in a function that
    // returns one.
    EXPECT_TRUE(tracker.LoadTrackerData());
    tracker.Start(TrackerType::ImageTarget);
    double worst = 0;
    int tracked = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        auto v = arbook::testing::Place(page, path[i], {1.5, 0.9, 5, uint64_t(i)});
        auto state = tracker.ProcessFrame(Frame(v, long(i)));
        const Trackable& t = state.trackingResult().trackable();
        // Frames without the page add nothing to the error, so callers must check the count too: a
        // tracker that found nothing would return 0 frames with an error of 0.
        if (!t.IsValid()) continue;
        ++tracked;
        std::vector<cv::Point2f> corners;
        for (auto& c : t.imageCorners()) corners.emplace_back(c.x, c.y);
        worst = std::max(worst, arbook::testing::CornerError(corners, v.corners));
    }
    return {tracked, worst};
}

const std::vector<cv::Point2f> kSparseQuad{{190, 100}, {430, 115}, {450, 410}, {170, 395}};

}  // namespace

TEST(OpenCvTrackerSparsePage, FarCornersDriftLittleWhileItSlidesMostlyOutOfTheFrame) {
    std::vector<std::vector<cv::Point2f>> path;
    for (long i = 0; i < 45; ++i) {
        // Sliding left and turning away a little, until about three quarters are out.
        const float step = float(std::max(0L, i - 10));
        auto q = Shifted(kSparseQuad, {step * -11.0f, 0});
        // Lowers the top right corner and raises the bottom right one, by 27.2 pixels each at the
        // end, so the right edge shortens as it would on a page turning away.
        q[1].y += step * 0.8f, q[2].y -= step * 0.8f;
        path.push_back(q);
    }
    auto [tracked, worst] = FollowSparsePage(path);
    // Of the 45 frames, up to 5 may go by without the page.
    EXPECT_GE(tracked, 40);
    // The far corners, out of view, drift while the page turns (a homography of the bunched points
    // threw them 24 px off here; with the affine step only for bunched points, 15 px, as points
    // found since on the part in view spread wide enough to let the homography back in).
    EXPECT_LT(worst, 10.0);
}

TEST(OpenCvTrackerSparsePage, StaysOnThePageWhileItSlidesHalfOutOfTheFrameAndBack) {
    std::vector<std::vector<cv::Point2f>> path;
    for (int i = 0; i < 60; ++i) {
        // Left until a little over half of it is out, then back, with a hand's tremor.
        const float out = -330.0f * float(std::sin(CV_PI * i / 59.0));
        // The remainders make the tremor: -0.3, 0 and 0.3 pixels across in turn, and 0 and 0.3
        // down.
        path.push_back(Shifted(kSparseQuad, {out + 0.3f * float(i % 3 - 1), 0.3f * float(i % 2)}));
    }
    auto [tracked, worst] = FollowSparsePage(path);
    EXPECT_EQ(tracked, 60);
    // Points followed onto the frame's edge slid along it and pulled the page 11 px off.
    EXPECT_LT(worst, 3.5);
}

// One way to break a copy of the data sets and the error it must cause. In problem, {dir} stands
// for the folder of the case, which is known only at run time.
struct BrokenPair {
    const char* name;
    std::function<void(const fs::path& dir)> breakIt;
    const char* fileAtFault;  // relative to the folder
    const char* problem;
};

// To GoogleTest this is a suite of its own, so the inherited SetUpTestSuite() runs again and fills
// dir even after the base suite has removed it.
class OpenCvTrackerBrokenData : public OpenCvTracker, public ::testing::WithParamInterface<BrokenPair> {};

TEST_P(OpenCvTrackerBrokenData, IsRefusedWithOneErrorNamingTheFileAndOtherSetsStillLoad) {
    // Each case breaks copies in a folder of its own, so the shared sets stay whole for the next
    // one.
    fs::path work = dir / GetParam().name;
    fs::create_directories(work);
    for (const char* f : {"Book.xml", "Book.dat", "Other.xml", "Other.dat"})
        fs::copy_file(dir / f, work / f, fs::copy_options::overwrite_existing);
    GetParam().breakIt(work);

    LogCapture log;
    OpenCvImageTracker tracker;
    tracker.AddTrackerData((work / "Book.xml").string());
    tracker.AddTrackerData((work / "Other.xml").string());
    // The result is false although only Book is broken. Book was added first, so loading has to go
    // on past the failure for page4, the target of Other, to be listed below.
    EXPECT_FALSE(tracker.LoadTrackerData());
    auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    std::string problem = GetParam().problem;
    if (auto at = problem.find("{dir}"); at != std::string::npos) problem.replace(at, 5, work.string());
    EXPECT_EQ(errors[0], "Cannot load tracker data: " + (work / GetParam().fileAtFault).string() + ": " + problem);
    EXPECT_EQ(tracker.loadedTargets(), std::vector<std::string>{"page4"});
}

namespace {
void Truncate(const fs::path& file, size_t keep) { fs::resize_file(file, keep); }
// XOR with a value other than zero changes the byte whatever it held, so the file is sure to
// differ while its length stays the same.
void FlipByte(const fs::path& file, size_t at) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(long(at));
    char c;
    f.get(c);
    // Reading moved the position on by one, and a file stream has to be repositioned before it
    // switches from reading to writing.
    f.seekp(long(at));
    f.put(char(c ^ 0x5a));
}
}  // namespace

// The corrupt case keeps the file's length, so only the checksum can give it away. The mismatched
// case puts the intact .dat of Other under Book's name: each file is sound alone and only the
// comparison between the two fails. It needs overwrite_existing because Book.dat has already been
// copied in. Names serve as folder names and as test names, so they keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenCvTrackerBrokenData,
    ::testing::Values(
        BrokenPair{"truncated", [](const fs::path& d) { Truncate(d / "Book.dat", fs::file_size(d / "Book.dat") - 100); },
                   "Book.dat", "truncated"},
        BrokenPair{"header_only", [](const fs::path& d) { Truncate(d / "Book.dat", 10); }, "Book.dat", "truncated"},
        BrokenPair{"corrupt", [](const fs::path& d) { FlipByte(d / "Book.dat", 500); }, "Book.dat",
                   "corrupt (checksum mismatch)"},
        BrokenPair{"mismatched",
                   [](const fs::path& d) { fs::copy_file(d / "Other.dat", d / "Book.dat", fs::copy_options::overwrite_existing); },
                   "Book.dat", "does not belong to {dir}/Book.xml (checksums differ)"},
        BrokenPair{"missing_dat", [](const fs::path& d) { fs::remove(d / "Book.dat"); }, "Book.dat", "cannot be read"},
        BrokenPair{"not_xml", [](const fs::path& d) { std::ofstream(d / "Book.xml") << "<data"; }, "Book.xml",
                   "not a tracker data set (malformed XML)"}),
    [](const auto& info) { return std::string(info.param.name); });
