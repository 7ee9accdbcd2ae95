/*
 * Checks what is measured on a page image before detection: the target's size and levels, the
 * choice between grey and lines, and the line image itself. Synthetic pages and frames are used
 * where the ink, colouring or background must be known exactly.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/TrackerViews.h"

using namespace arbook;
using namespace arbook::testing;

namespace {
// Equal sizes give a single score, read at (0, 0). Means are removed and contrast is normalised,
// so 1 means the same picture up to brightness and contrast.
double Correlation(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat r;
    cv::matchTemplate(a, b, r, cv::TM_CCOEFF_NORMED);
    return r.at<float>(0, 0);
}
}  // namespace

TEST(PageFeatures, PagesAreMeasuredAtSeveralScalesEachAlsoBlurred) {
    auto target = PageFeatures::BuildTarget(cv::imread(kDemoPages + "page1.png"), "page1", "0", 0.2f);
    // The page is 480 by 680 pixels, so a width of 0.2 gives a height of about 0.283.
    EXPECT_NEAR(target.info.height, 0.2f * 680 / 480, 1e-6f);
    ASSERT_EQ(target.levels.size(), 20u);
    EXPECT_FLOAT_EQ(target.levels[0].scale, 1.0f);
    EXPECT_FLOAT_EQ(target.levels[4].scale, 0.25f);
    EXPECT_FLOAT_EQ(target.levels[5].scale, 1.0f) << "the blurred copies follow the sharp ones";
    EXPECT_GT(target.featureCount(), 1000);
}

TEST(PageFeatures, OnlyLineArtIsMeasuredOnItsLines) {
    EXPECT_TRUE(PageFeatures::LooksLikeLineArt(LineArt(3)));
    EXPECT_FALSE(PageFeatures::LooksLikeLineArt(cv::imread(kDemoPages + "page1.png")));
    EXPECT_FALSE(PageFeatures::LooksLikeLineArt(cv::imread(kDemoPages + "coloring1.png")))
        << "printed pictures around the drawing";
    cv::Mat shapes(640, 480, CV_8UC3, cv::Scalar::all(255));
    // Thickness -1 fills the circle. Pure black on white is thus not enough to count as line art.
    cv::circle(shapes, {240, 320}, 120, cv::Scalar::all(0), -1);
    EXPECT_FALSE(PageFeatures::LooksLikeLineArt(shapes)) << "a filled silhouette is no outline";
}

TEST(PageFeatures, LinesOfAColouredInPageAreTheLinesOfItsLineArt) {
    cv::Mat art = LineArt(2), coloured = ColourIn(art, 2);
    cv::Mat artGrey = PageFeatures::ToGray(art), colouredGrey = PageFeatures::ToGray(coloured);
    double grey = Correlation(artGrey, colouredGrey);
    double lines = Correlation(PageFeatures::Lines(art), PageFeatures::Lines(coloured));
    EXPECT_GT(lines, 0.95);
    // If grey correlates at 0.8, lines must exceed 0.96, stricter than the fixed 0.95 above.
    EXPECT_LT(1 - lines, (1 - grey) / 5) << "the colouring is gone from the lines, not from the grey";
}

TEST(PageFeatures, LinesOfADarkNoisyBackgroundAreBlankWhileADimPageKeepsItsLines) {
    // A dark room beside a page in dim light: the room's sensor noise is no ink, the page's print is.
    cv::Mat frame(240, 480, CV_8UC3, cv::Scalar::all(18));
    cv::Mat noise(frame.size(), CV_8UC3);
    // The upper bound is exclusive, so the room ends up between 18 and 31.
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 14);
    frame += noise;
    cv::Rect paper(240, 0, 240, 240);
    // Set after the noise is added, so the paper is an even 140.
    frame(paper).setTo(cv::Scalar::all(140));
    // Ink of 20 is as dark as the room, so darkness alone can't tell them apart; only the contrast
    // with the paper does.
    cv::line(frame, {300, 40}, {300, 200}, cv::Scalar::all(20), 3);
    cv::Mat lines = PageFeatures::Lines(frame);
    // Stops at x = 209, clear of the paper's edge at 240.
    cv::Mat dark = lines(cv::Rect(10, 10, 200, 220));
    EXPECT_EQ(cv::countNonZero(dark < 200), 0) << "no ink in the dark";
    // Row first, then column: the middle of the line at x = 300. Ink is dark in the line image and
    // blank areas are bright.
    EXPECT_LT(lines.at<uchar>(120, 300), 40) << "the printed line on the dim page";
}
