#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/tracker/opencv/PageFeatures.h"

using namespace arbook;

namespace {
bool Warns(const PageFeatures::Quality& q, const std::string& w) {
    return std::find(q.warnings.begin(), q.warnings.end(), w) != q.warnings.end();
}
}  // namespace

TEST(PageFeatures, WellTexturedDemoPageHasNoWarnings) {
    cv::Mat page = cv::imread(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/pages/page1.png");
    ASSERT_FALSE(page.empty());
    auto target = PageFeatures::BuildTarget(page, "page1", "0", 0.2f);
    EXPECT_NEAR(target.info.height, 0.2f * 680 / 480, 1e-6f);
    EXPECT_EQ(target.levels.size(), 4u);
    auto q = PageFeatures::Assess(target);
    EXPECT_GT(q.features, 400);
    EXPECT_TRUE(q.warnings.empty()) << q.warnings.front();
}

TEST(PageFeatures, BlankAndTiledPagesAreFlagged) {
    cv::Mat blank(600, 420, CV_8UC3, cv::Scalar(240, 240, 240));
    cv::putText(blank, "A", cv::Point(180, 300), cv::FONT_HERSHEY_SIMPLEX, 2, cv::Scalar(0, 0, 0), 3);
    EXPECT_TRUE(Warns(PageFeatures::Assess(PageFeatures::BuildTarget(blank, "blank", "0", 0.2f)), "too little texture"));

    cv::Mat tile = cv::imread(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/pages/page2.png")(cv::Rect(100, 200, 60, 60));
    cv::Mat tiled;
    cv::repeat(tile, 10, 7, tiled);
    EXPECT_TRUE(Warns(PageFeatures::Assess(PageFeatures::BuildTarget(tiled, "tiled", "0", 0.2f)), "repeated patterns"));
}
