/*
 * Checks that a detector loaded with page targets finds the right page in a picture, places it
 * closely, and reports nothing when none of its pages is there. Targets are built from images or
 * read from a data set and handed to Load as pointers. Detect then gives matches, each with an
 * index into that loaded list and a homography, which Corners turns into the page's outline in the
 * frame. Most views are made by Place from known corners, so the error can be measured in pixels;
 * the graf pair brings its true homography in a file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/TrackerViews.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// IMREAD_COLOR gives three channels even for a grey file, and a file that can't be read gives an
// empty image, not an exception.
cv::Mat Read(const std::string& name) { return cv::imread(kOpenCvData + name, cv::IMREAD_COLOR); }

// Reference pixels of a target built from an image of `size`, to that image's pixels.
cv::Matx33d ImageFromReference(const TrackerDataSet::Target& t, cv::Size size) {
    // Pixel centres lie at whole numbers, so the scaling runs about the image's outer edge at
    // -0.5: x becomes sx * (x + 0.5) - 0.5. With an image twice as wide as the reference, sx is 2
    // and reference pixel 0 lands on 0.5, midway between the two image pixels it covers.
    double sx = double(size.width) / t.referenceWidth, sy = double(size.height) / t.referenceHeight;
    return {sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1};
}

class PageDetectorOnSamples : public ::testing::Test {
protected:
    // One file stands for the whole sample set. A skip in SetUp also keeps the test body from
    // running, so the bodies need no check of their own.
    void SetUp() override {
        if (!std::filesystem::exists(kOpenCvData + "graf1.png"))
            GTEST_SKIP() << "opencv-doc sample data not installed";
    }
};

// A small book: two demo pages and a coloring page (line art), built once.
struct Book {
    // A page's position here is the number Detect reports for it: 0 for page2, 1 for page3, 2 for
    // the coloring page. The expected targets in the view cases and the loop over pages in the
    // blur test rely on this order.
    std::vector<TrackerDataSet::Target> targets;
    PageDetector detector;
    Book() {
        targets.push_back(
            PageFeatures::BuildTarget(cv::imread(kDemoPages + "page2.png"), "page2", "0", 0.2f));
        targets.push_back(
            PageFeatures::BuildTarget(cv::imread(kDemoPages + "page3.png"), "page3", "1", 0.2f));
        targets.push_back(PageFeatures::BuildTarget(LineArt(1), "coloring", "2", 0.2f));
        // Addresses are taken only after the last push_back, since a growing vector may move its
        // elements and leave earlier pointers dangling.
        std::vector<const TrackerDataSet::Target*> all;
        for (auto& t : targets) all.push_back(&t);
        detector.Load(all);
    }
    // The book is built at the first call and then shared by the tests of this process, so the
    // costly target building is not repeated for each view.
    static Book& Get() {
        static Book book;
        return book;
    }
};

struct ViewCase {
    const char* name;
    // A function rather than an image, so that a page is read or drawn when its test runs and not
    // while the list of cases is put together.
    std::function<cv::Mat()> page;  // what the camera sees
    std::vector<cv::Point2f> corners;
    Look look;
    int target;       // expected, -1 for nothing
    // Not read when target is -1, as the test returns before it measures corners; those cases pass
    // 0.
    double maxError;  // mean corner error allowed, pixels
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of ViewCase. Failures
// then show the case's name instead of the raw bytes of the struct.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class PageDetectorViews : public ::testing::TestWithParam<ViewCase> {};

}  // namespace

TEST_F(PageDetectorOnSamples, Graf1IsFoundInGraf3WithinAPixelOfTheTrueHomography) {
    cv::Mat graf1 = Read("graf1.png"), graf3 = Read("graf3.png");
    auto target = PageFeatures::BuildTarget(graf1, "graf", "0", 1.0f);
    PageDetector detector;
    detector.Load({&target});
    auto found = detector.Detect(graf3);
    ASSERT_EQ(found.size(), 1u);

    cv::FileStorage fs(kOpenCvData + "H1to3p.xml", cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    // Read from right to left: the inverse takes a graf1 pixel to the target's reference pixels,
    // and the found homography takes those into graf3. The product maps graf1 to graf3 directly,
    // as the matrix in the file does.
    cv::Matx33d h = found[0].homography * ImageFromReference(target, graf1.size()).inv();
    std::vector<cv::Point2f> corners{
        {0, 0}, {float(graf1.cols), 0}, {float(graf1.cols), float(graf1.rows)}, {0, float(graf1.rows)}};
    std::vector<cv::Point2f> ours, expected;
    // The two matrices are compared by where they send the same four points, not entry by entry,
    // because a homography multiplied by any non-zero factor is still the same mapping.
    cv::perspectiveTransform(corners, ours, cv::Matx33f(h));
    cv::perspectiveTransform(corners, expected, cv::Matx33f(cv::Matx33d(truth)));
    EXPECT_LT(CornerError(ours, expected), 1.0);
}

TEST_F(PageDetectorOnSamples, BoxIsFoundInTheSceneAndUnrelatedAndDemoPagesAreNot) {
    cv::Mat box = Read("box.png"), scene = Read("box_in_scene.png");
    auto boxTarget = PageFeatures::BuildTarget(box, "box", "0", 1.0f);
    auto fruits = PageFeatures::BuildTarget(Read("fruits.jpg"), "fruits", "1", 1.0f);
    auto baboon = PageFeatures::BuildTarget(Read("baboon.jpg"), "baboon", "2", 1.0f);

    PageDetector detector;
    // The box is loaded second on purpose of the check below: the expected 1 is its place in this
    // list, not the "0" it was built with.
    detector.Load({&fruits, &boxTarget, &baboon});
    auto found = detector.Detect(scene);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, 1);
    // The box sits in the left half of the scene.
    auto corners = detector.Corners(1, found[0].homography);
    // The mean of the corners is not exactly where the box's middle appears under perspective, but
    // it is close enough to tell the left half from the right.
    cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
    EXPECT_LT(centre.x, scene.cols / 2.0f);

    // The scene is the same but the box is no longer among the targets, so the detector has to
    // answer with nothing rather than with its nearest match.
    PageDetector others;
    others.Load({&fruits, &baboon});
    EXPECT_TRUE(others.Detect(scene).empty());

    auto demo =
        TrackerDataSet::Load(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/packaged/Vuforia/DemoBook.xml");
    std::vector<const TrackerDataSet::Target*> pages;
    for (auto& t : demo.targets()) pages.push_back(&t);
    PageDetector book;
    book.Load(pages);
    EXPECT_TRUE(book.Detect(scene, 4).empty()) << "no demo page is in the box scene";
}

// Book never asks for a channel; BuildTarget picks it from the picture. One line art page among
// photos is enough for usesChannel to report Lines.
TEST(PageDetector, LineArtIsRecognisedOnItsLinesAndPhotosOnTheirGrey) {
    const auto& t = Book::Get().targets;
    EXPECT_EQ(t[0].info.channel, TrackerDataSet::Channel::Grey);
    EXPECT_EQ(t[2].info.channel, TrackerDataSet::Channel::Lines);
    EXPECT_TRUE(Book::Get().detector.usesChannel(TrackerDataSet::Channel::Lines));
}

TEST_P(PageDetectorViews, FindsThePageWhereItIsOrNothing) {
    const auto& c = GetParam();
    auto& book = Book::Get();
    View view = Place(c.page(), c.corners, c.look);
    auto found = book.detector.Detect(view.image);
    if (c.target < 0) {
        // The streamed message is evaluated only when the check fails, so found[0] is not touched
        // on an empty result.
        EXPECT_TRUE(found.empty()) << "found target " << found[0].target;
        return;
    }
    // Must be an ASSERT, since the lines below read found[0].
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, c.target);
    double error = CornerError(book.detector.Corners(found[0].target, found[0].homography), view.corners);
    EXPECT_LT(error, c.maxError);
}

TEST(PageDetector, PagesOutOfFocusBy4To5PixelsAreMostlyFoundAndPlacedClosely) {
    auto& book = Book::Get();
    const cv::Mat pages[] = {cv::imread(kDemoPages + "page2.png"), cv::imread(kDemoPages + "page3.png")};
    int views = 0, found = 0;
    for (int p = 0; p < 2; ++p)
        for (float width : {200.0f, 250.0f})
            for (double blur : {4.0, 4.5, 5.0}) {
                // A page at 13-20 % of the frame, a little turned and tilted.
                const float half = width / 2, tall = half * pages[p].rows / pages[p].cols;
                // Here tall is half the page's height, and the small offsets turn and tilt the
                // outline. At width 200, half is 100 and the corners' x run 228, 420, 415, 220.
                // The last Look value goes from 1 to 12, different for each view, so the counter
                // is raised only afterwards.
                View view = Place(pages[p],
                                  {{320 - half + 8, 240 - tall},
                                   {320 + half, 250 - tall},
                                   {315 + half, 240 + tall},
                                   {320 - half, 234 + tall}},
                                  {blur, 0.9, 4, uint64_t(views + 1)});
                ++views;
                auto d = book.detector.Detect(view.image);
                // A miss is no failure by itself; it only lowers the count checked at the end. A
                // page that is found must still be the right one and within 3 pixels.
                if (d.empty()) continue;
                ASSERT_EQ(d[0].target, p) << width << " px wide, blur " << blur;
                EXPECT_LT(CornerError(book.detector.Corners(p, d[0].homography), view.corners), 3.0)
                    << width << " px wide, blur " << blur;
                ++found;
            }
    // Two pages, two widths and three blurs make 12 views, so at most two may be missed.
    EXPECT_GE(found, 10) << "of " << views;
}

namespace {
// The coloring page with its top-left quarter kept and the rest drawn anew: another drawing that
// shares some of the page's shapes, where they are on the page.
cv::Mat SharesAQuarter() {
    // The copy writes through a view into the other drawing, which works in place only because
    // both drawings have the same size and type. The seed 1 page is the coloring page in Book, so
    // a quarter of the shapes truly match and the detector must still refuse it.
    cv::Mat other = LineArt(5, 9), page = LineArt(1);
    cv::Rect quarter(0, 0, page.cols / 2, page.rows / 2);
    page(quarter).copyTo(other(quarter));
    return other;
}
}  // namespace

// The last function names each test after its case, so names must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Views, PageDetectorViews,
                         ::testing::Values(ViewCase{"TiltedDimBlurredNoisyPage",
                                                    [] { return cv::imread(kDemoPages + "page2.png"); },
                                                    {{170, 70}, {470, 95}, {520, 420}, {120, 400}},
                                                    {2.5, 0.65, 6},
                                                    0,
                                                    1.0},
                                           ViewCase{"PageCoveringAnEighthOfTheFrame",
                                                    [] { return cv::imread(kDemoPages + "page3.png"); },
                                                    {{380, 140}, {505, 150}, {500, 325}, {372, 318}},
                                                    {1.0, 1.1, 3},
                                                    1,
                                                    1.0},
                                           ViewCase{"ColouredInColoringPage",
                                                    [] { return ColourIn(LineArt(1), 1); },
                                                    {{150, 60}, {460, 80}, {480, 440}, {130, 420}},
                                                    {1.5, 0.9, 4},
                                                    2,
                                                    1.5},
                                           ViewCase{"AnotherDrawingSharingSomeShapes",
                                                    SharesAQuarter,
                                                    {{150, 60}, {460, 80}, {480, 440}, {130, 420}},
                                                    {1.0, 1.0, 3},
                                                    -1,
                                                    0},
                                           ViewCase{"UnknownPhotoOutOfFocus",
                                                    [] { return Read("fruits.jpg"); },
                                                    {{120, 90}, {520, 70}, {540, 400}, {100, 420}},
                                                    {4.5, 0.9, 4},
                                                    -1,
                                                    0},
                                           ViewCase{"UnknownPhoto",
                                                    [] { return Read("fruits.jpg"); },
                                                    {{120, 90}, {520, 70}, {540, 400}, {100, 420}},
                                                    {1.0, 1.0, 3},
                                                    -1,
                                                    0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A coloring page's verdict counts its cells by the ink they hold: a blurred, coloured-in view
// whose cells with only a sliver of a line disagree is still found, and other line art, plain or
// coloured, still is not.
TEST(PageDetector, ColouredInLineArtIsFoundWhereOnlyItsSliversOfLineDisagreeAndOtherDrawingsAreNot) {
    auto target = PageFeatures::BuildTarget(LineArt(11), "coloring", "0", 0.2f);
    PageDetector detector;
    detector.Load({&target});
    const std::vector<cv::Point2f> corners{{150, 60}, {460, 80}, {480, 440}, {130, 420}};
    struct Case {
        const char* name;
        cv::Mat page;
        bool found;
    };
    // LineArt(11) has to draw the same page as it did for the target above, so the first case
    // differs from it only by its colouring.
    const Case cases[] = {{"the page coloured in, blurred", ColourIn(LineArt(11), 0), true},
                          {"another drawing", LineArt(12), false},
                          {"another drawing coloured in", ColourIn(LineArt(12), 0), false},
                          {"another drawing with the same frame and fewer shapes", LineArt(11, 3), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Corners and look are the same for all four cases, so only the drawing can change the
        // verdict.
        View view = Place(c.page, corners, {3.0, 0.9, 4});
        auto found = detector.Detect(view.image);
        ASSERT_EQ(found.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_LT(CornerError(detector.Corners(0, found[0].homography), view.corners), 1.5);
        }
    }
}

// A coloring page with a small drawing: its matches bunch on the drawing and bend the page's far
// outline out of shape, yet the page is found where it is; another small drawing is not.
TEST(PageDetector, ASparseColoringPageWhoseMatchesBendItsOutlineIsStillFoundAndAnotherIsNot) {
    auto target = PageFeatures::BuildTarget(LineArt(2, 2), "sparse", "0", 0.2f);
    PageDetector detector;
    detector.Load({&target});
    const std::vector<cv::Point2f> corners{{200, 100}, {470, 70}, {500, 400}, {180, 430}};
    View view = Place(LineArt(2, 2), corners, {2.0, 0.9, 4});
    auto found = detector.Detect(view.image);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_LT(CornerError(detector.Corners(0, found[0].homography), view.corners), 1.0);
    // Same detector, corners and look as above with another seed, so accepting sparse matches must
    // not mean accepting any sparse drawing.
    EXPECT_TRUE(detector.Detect(Place(LineArt(3, 2), corners, {2.0, 0.9, 4}).image).empty());
}
