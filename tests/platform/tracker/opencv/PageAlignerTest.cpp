#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageAligner.h"
#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/TrackerViews.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Aligns `page`, seen at `corners`, from a start a few pixels off.
PageAligner::Result AlignSeen(const cv::Mat& page, const std::vector<cv::Point2f>& corners) {
    auto target = PageFeatures::BuildTarget(page, "page", "0", 0.2f);
    PageAligner aligner;
    aligner.Load({&target});
    View view = Place(page, corners, {1.0, 0.9, 3});
    float w = float(target.referenceWidth), h = float(target.referenceHeight);
    std::vector<cv::Point2f> outline{
        {-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    std::vector<cv::Point2f> start = view.corners;
    start[2] += cv::Point2f(3, 2);
    cv::Matx33d homography(cv::getPerspectiveTransform(outline, start));
    return aligner.Align(0, PageFeatures::ChannelImage(view.image, target.info.channel), homography);
}

}  // namespace

TEST(PageAligner, CornersAreLooserWhereTheCellsThatPinThePageBunchInOnePart) {
    const std::vector<cv::Point2f> corners{{170, 70}, {470, 95}, {500, 420}, {140, 400}};
    cv::Mat textured = cv::imread(kDemoPages + "page2.png");
    ASSERT_FALSE(textured.empty());
    // The same picture shrunk into the page's top-left part, the rest of the page blank.
    cv::Mat bunched(textured.size(), textured.type(), cv::Scalar::all(255));
    cv::Mat small;
    cv::resize(textured, small, cv::Size(), 0.6, 0.6, cv::INTER_AREA);
    small.copyTo(bunched(cv::Rect(20, 20, small.cols, small.rows)));

    auto whole = AlignSeen(textured, corners);
    ASSERT_TRUE(whole.converged);
    EXPECT_LT(whole.cornerSpread, 1.0);
    auto corner = AlignSeen(bunched, corners);
    ASSERT_TRUE(corner.converged);
    EXPECT_GT(corner.cornerSpread, 2.5 * whole.cornerSpread) << "the far corners are extrapolated";
}

// A sparse coloring page started from a pose that misses its thin lines by 12 px (grown 5 % about
// its middle, as matches on a small drawing can leave it): no cell agrees at that place, but the
// lines lie within the coarse search's reach, and the alignment settles on the true pose.
TEST(PageAligner, ASparseColoringPageStartedOffItsLinesSettlesOnThem) {
    const std::vector<cv::Point2f> corners{{170, 70}, {470, 95}, {500, 420}, {140, 400}};
    for (int seed : {3, 4, 5}) {
        SCOPED_TRACE(seed);
        cv::Mat page = LineArt(seed, 2);
        auto target = PageFeatures::BuildTarget(page, "page", "0", 0.2f);
        ASSERT_EQ(target.info.channel, TrackerDataSet::Channel::Lines);
        PageAligner aligner;
        aligner.Load({&target});
        View view = Place(page, corners, {2.0, 0.9, 3});
        float w = float(target.referenceWidth), h = float(target.referenceHeight);
        std::vector<cv::Point2f> outline{
            {-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
        cv::Matx33d truth(cv::getPerspectiveTransform(outline, view.corners));
        const float grow = 1.05f;
        cv::Matx33d grown(grow, 0, (1 - grow) * w / 2, 0, grow, (1 - grow) * h / 2, 0, 0, 1);
        auto r = aligner.Align(0, PageFeatures::ChannelImage(view.image, target.info.channel), truth * grown);
        ASSERT_TRUE(r.converged);
        std::vector<cv::Point2f> found;
        cv::perspectiveTransform(outline, found, cv::Matx33f(r.homography));
        EXPECT_LT(CornerError(found, view.corners), 1.0);
    }
}
