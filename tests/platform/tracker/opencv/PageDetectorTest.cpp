#include <gtest/gtest.h>

#include <filesystem>

#include <opencv2/core/persistence.hpp>
#include <opencv2/imgcodecs.hpp>

#include "platform/tracker/opencv/PageDetector.h"
#include "platform/tracker/opencv/PageFeatures.h"

using namespace arbook;

namespace {

const std::string kData = "/usr/share/doc/opencv-doc/examples/data/";

cv::Mat Read(const std::string& name) { return cv::imread(kData + name, cv::IMREAD_COLOR); }

// Reference pixels of a target built from an image of `size`, to that image's pixels.
cv::Matx33d ImageFromReference(const TrackerDataSet::Target& t, cv::Size size) {
    double sx = double(size.width) / t.referenceWidth, sy = double(size.height) / t.referenceHeight;
    return {sx, 0, 0.5 * sx - 0.5, 0, sy, 0.5 * sy - 0.5, 0, 0, 1};
}

class PageDetectorOnSamples : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kData + "graf1.png")) GTEST_SKIP() << "opencv-doc sample data not installed";
    }
};

}  // namespace

TEST_F(PageDetectorOnSamples, Graf1IsFoundInGraf3WithinTwoPixelsOfTheTrueHomography) {
    cv::Mat graf1 = Read("graf1.png"), graf3 = Read("graf3.png");
    auto target = PageFeatures::BuildTarget(graf1, "graf", "0", 1.0f);
    PageDetector detector;
    detector.Load({&target});
    auto found = detector.Detect(PageFeatures::Detect(PageFeatures::ToGray(graf3)), graf3.size());
    ASSERT_EQ(found.size(), 1u);

    cv::FileStorage fs(kData + "H1to3p.xml", cv::FileStorage::READ);
    cv::Mat truth;
    fs["H13"] >> truth;
    cv::Matx33d h = found[0].homography * ImageFromReference(target, graf1.size()).inv();
    std::vector<cv::Point2f> corners{{0, 0}, {float(graf1.cols), 0}, {float(graf1.cols), float(graf1.rows)}, {0, float(graf1.rows)}};
    std::vector<cv::Point2f> ours, expected;
    cv::perspectiveTransform(corners, ours, cv::Matx33f(h));
    cv::perspectiveTransform(corners, expected, cv::Matx33f(cv::Matx33d(truth)));
    double mean = 0;
    for (int i = 0; i < 4; ++i) mean += cv::norm(ours[i] - expected[i]) / 4;
    RecordProperty("graf1to3_mean_corner_error_px", std::to_string(mean));
    std::printf("graf1->graf3 mean corner error: %.3f px (%d inliers)\n", mean, found[0].inliers);
    EXPECT_LT(mean, 2.0);
}

TEST_F(PageDetectorOnSamples, BoxIsFoundInTheSceneAndUnrelatedAndDemoPagesAreNot) {
    cv::Mat box = Read("box.png"), scene = Read("box_in_scene.png");
    auto boxTarget = PageFeatures::BuildTarget(box, "box", "0", 1.0f);
    auto fruits = PageFeatures::BuildTarget(Read("fruits.jpg"), "fruits", "1", 1.0f);
    auto lena = PageFeatures::BuildTarget(Read("baboon.jpg"), "baboon", "2", 1.0f);
    auto sceneFeatures = PageFeatures::Detect(PageFeatures::ToGray(scene));

    PageDetector detector;
    detector.Load({&fruits, &boxTarget, &lena});
    auto found = detector.Detect(sceneFeatures, scene.size());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, 1);
    // The box sits in the left half of the scene.
    auto corners = detector.Corners(1, found[0].homography);
    cv::Point2f centre = (corners[0] + corners[1] + corners[2] + corners[3]) / 4;
    EXPECT_LT(centre.x, scene.cols / 2.0f);

    PageDetector others;
    others.Load({&fruits, &lena});
    EXPECT_TRUE(others.Detect(sceneFeatures, scene.size()).empty());

    auto demo = TrackerDataSet::Load(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/packaged/Vuforia/DemoBook.xml");
    std::vector<const TrackerDataSet::Target*> pages;
    for (auto& t : demo.targets()) pages.push_back(&t);
    PageDetector book;
    book.Load(pages);
    EXPECT_TRUE(book.Detect(sceneFeatures, scene.size(), 4).empty()) << "no demo page is in the box scene";
}
