// arbook targets build and detect on images that OpenCV cannot take: each bad image gets one clear
// error naming it, and the others are still processed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "RunArbook.h"
#include "support/ScratchDir.h"

using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

const std::string kDemo = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";

// Bad images beside a good page: a picture a pixel wide, and a JPEG whose header claims a
// picture of 65000 x 65000 pixels.
struct Images {
    ScratchDir dir;
    std::string good = kDemo + "/assets/pages/page1.png";
    std::string thin, huge;
    Images() {
        thin = dir.File("thin.png");
        cv::imwrite(thin, cv::Mat(300, 1, CV_8UC3, cv::Scalar(10, 200, 30)));
        std::vector<uint8_t> jpeg;
        cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar(90, 90, 90)), jpeg);
        // The baseline frame header: FF C0, length, precision, then height and width.
        for (size_t i = 0; i + 8 < jpeg.size(); ++i)
            if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
                jpeg[i + 5] = jpeg[i + 7] = 0xFD;
                jpeg[i + 6] = jpeg[i + 8] = 0xE8;
                break;
            }
        huge = dir.Write("huge.jpg", jpeg);
    }
};

TEST(TargetsCommand, BuildNamesEveryBadPageAndWritesNothing) {
    Images img;
    const std::string out = img.dir.File("set");
    auto r = RunArbook("targets build --name Book --width 0.2 --output '" + out + "' '" + img.good + "' '" +
                       img.thin + "' '" + img.huge + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(img.thin + ": is 1x300 pixels; an image needs at least 32 on each side"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(img.huge + ": cannot be read as an image"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("2 of 3 page(s) failed; nothing was written"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("OpenCV("), std::string::npos) << "no raw OpenCV message: " << r.output;
    EXPECT_FALSE(fs::exists(out + "/Book.xml"));
}

TEST(TargetsCommand, BuildRefusesAWidthThatIsNotAPositiveNumber) {
    Images img;
    for (const char* width : {"1e309", "0", "-1"}) {
        auto r = RunArbook(std::string("targets build --name Book --width ") + width + " --output '" +
                           img.dir.File("set") + "' '" + img.good + "'");
        EXPECT_EQ(r.exitCode, 1) << width << ": " << r.output;
        EXPECT_NE(r.output.find("--width must be a positive number of scene units"), std::string::npos)
            << r.output;
    }
}

TEST(TargetsCommand, DetectReportsABadImageAndSearchesTheOthers) {
    Images img;
    auto r = RunArbook("targets detect '" + kDemo + "/packaged/Vuforia/DemoBook.xml' '" + img.thin + "' '" +
                       img.huge + "' '" + img.good + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find(img.thin + ": is 1x300 pixels"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(img.huge + ": cannot be read as an image"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\"target\":\"page1\""), std::string::npos)
        << "the good page after them: " << r.output;
    EXPECT_EQ(r.output.find("OpenCV("), std::string::npos) << r.output;
}

}  // namespace
