/*
 * Rates one page image per case and checks the star range and the reason given for a low score.
 * Each case builds its image only when its test runs, then passes it through
 * PageFeatures::BuildTarget and PageRating::Of. The good page must score high with no reason,
 * while each spoiled page has a single dominant defect, so the reason must name that defect.
 */
#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageFeatures.h"
#include "platform/tracker/opencv/PageRating.h"
#include "platform/tracker/opencv/TrackerViews.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct RatingCase {
    const char* name;
    std::function<cv::Mat()> page;
    int minStars, maxStars;
    const char* reason;  // expected for a low rating, "" for none
};

void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.name; }

class PageRatings : public ::testing::TestWithParam<RatingCase> {};

cv::Mat Demo(const char* name) { return cv::imread(kDemoPages + name); }

}  // namespace

TEST_P(PageRatings, RateThePageWithTheReasonThatWeighsMost) {
    const auto& c = GetParam();
    auto r = PageRating::Of(PageFeatures::BuildTarget(c.page(), "page", "0", 0.2f));
    EXPECT_GE(r.stars, c.minStars);
    EXPECT_LE(r.stars, c.maxStars);
    EXPECT_EQ(r.reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageRatings,
    ::testing::Values(
        RatingCase{"WellTexturedPage", [] { return Demo("page1.png"); }, 4, 5, ""},
        RatingCase{"AlmostBlankPage",
                   [] {
                       // The size is rows first: 600 high and 420 wide. The single letter drawn on
                       // it is all there is to find features on.
                       cv::Mat blank(600, 420, CV_8UC3, cv::Scalar(240, 240, 240));
                       cv::putText(blank, "A", cv::Point(180, 300), cv::FONT_HERSHEY_SIMPLEX, 2,
                                   cv::Scalar(0, 0, 0), 3);
                       return blank;
                   },
                   0, 1, "little texture"},
        RatingCase{"TiledPattern",
                   [] {
                       cv::Mat tiled;
                       // One 60x60 patch repeated 10 times down and 7 across gives a 420x600 page,
                       // so each feature has up to 69 lookalikes.
                       cv::repeat(Demo("page2.png")(cv::Rect(100, 200, 60, 60)), 10, 7, tiled);
                       return tiled;
                   },
                   0, 2, "repetitive pattern"},
        RatingCase{"FadedPrint",
                   [] {
                       cv::Mat faded;
                       // Maps each channel value v to 0.12 * v + 200, so black becomes 200 and
                       // white about 231, leaving some 31 grey levels of contrast.
                       Demo("page1.png").convertTo(faded, -1, 0.12, 200);
                       return faded;
                   },
                   0, 2, "low contrast"},
        RatingCase{"PictureOnlyInTheUpperHalf",
                   [] {
                       cv::Mat page = Demo("page3.png").clone();
                       // The sub-rectangle shares the page's pixels, so setTo paints the page
                       // itself.
                       page(cv::Rect(0, page.rows / 2, page.cols, page.rows / 2)).setTo(cv::Scalar::all(245));
                       return page;
                   },
                   0, 3, "few features in the lower half"}),
    [](const auto& info) { return std::string(info.param.name); });
