// arbook targets capture on the demo book's coloring page: camera frames of the colored page
// from the synthetic camera, captured as the app captures them.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "RunArbook.h"
#include "support/ScratchDir.h"

using namespace arbook::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string kDemo = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/";
const std::string kDataSet = kDemo + "packaged/Vuforia/ColoringBook.xml";
const std::string kColored = kDemo + "assets/coloring/coloring1-colored-more.jpg";
// Mean difference per channel, out of 255, between the capture and the drawing as printed, both
// blurred (crayon strokes are finer than the capture's pixels). The pose comes from the tracker,
// which places a small, steeply tilted page a few pixels off; a capture mirrored, swapped or
// shifted by a tenth of the area differs by well over twice this.
constexpr double kTolerance = 16;
// The drawing area of the page, in page fractions from the top-left.
constexpr float kX0 = 40 / 480.0f, kY0 = 136 / 680.0f, kX1 = 440 / 480.0f, kY1 = 544 / 680.0f;

std::string Region() {
    return std::to_string(kX0) + "," + std::to_string(kY0) + "," + std::to_string(kX1) + "," +
           std::to_string(kY1);
}

// Two views of the colored page (one upright, one tilted and turned) and one without it.
std::string RenderFrames(const ScratchDir& dir) {
    const json path = {
        {"camera", {{"width", 640}, {"height", 480}, {"verticalFov", 48}}},
        {"pages", {{{"name", "coloring1"}, {"image", kColored}, {"width", 0.2}}}},
        {"noise", 2.0},
        {"keys",
         {{{"frame", 0}, {"page", "coloring1"}, {"position", {0.0, -0.01, 0.42}}, {"rotation", {-90, 0, 0}}},
          {{"frame", 1},
           {"page", "coloring1"},
           {"position", {0.02, 0.01, 0.38}},
           {"rotation", {-72, 18, 25}}},
          {{"frame", 2}, {"page", nullptr}}}}};
    dir.Write("path.json", path.dump());
    const RunResult r =
        RunArbook("targets render '" + dir.File("path.json") + "' -o '" + dir.File("frames") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return dir.File("frames");
}

TEST(TargetsCapture, WritesTheDrawingAreaAsTheAppCapturesItAndListsFramesWithoutThePage) {
    ScratchDir dir;
    const std::string frames = RenderFrames(dir);
    const RunResult r =
        RunArbook("targets capture '" + kDataSet + "' --target coloring1 --region " + Region() +
                  " --size 128 '" + frames + "/frame_0000.png' '" + frames + "/frame_0001.png' '" + frames +
                  "/frame_0002.png' -o '" + dir.File("out") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find(R"({"found":false,"frame":")" + frames + R"(/frame_0002.png"})"),
              std::string::npos)
        << r.output;
    EXPECT_FALSE(fs::exists(dir.File("out/frame_0002.png")));

    // What the child colored, as printed: the drawing area cut from the page image.
    const cv::Mat page = cv::imread(kColored);
    ASSERT_FALSE(page.empty());
    const cv::Rect area(int(kX0 * page.cols + 0.5f), int(kY0 * page.rows + 0.5f),
                        int((kX1 - kX0) * page.cols + 0.5f), int((kY1 - kY0) * page.rows + 0.5f));
    for (const char* name : {"frame_0000", "frame_0001"}) {
        const cv::Mat shot = cv::imread(dir.File(std::string("out/") + name + ".png"));
        ASSERT_FALSE(shot.empty()) << name;
        EXPECT_EQ(shot.rows, 128) << name;
        EXPECT_EQ(shot.cols, 125) << name;
        cv::Mat expected, a, b;
        cv::resize(page(area), expected, shot.size(), 0, 0, cv::INTER_AREA);
        cv::GaussianBlur(expected, a, {0, 0}, 3);
        cv::GaussianBlur(shot, b, {0, 0}, 3);
        const cv::Scalar diff = cv::mean(cv::abs(a - b) + cv::abs(b - a));
        cv::Mat mirrored;
        cv::flip(b, mirrored, 1);
        const cv::Scalar mirror = cv::mean(cv::abs(a - mirrored) + cv::abs(mirrored - a));
        for (int c = 0; c < 3; ++c) {
            EXPECT_LT(diff[c], kTolerance) << name << " channel " << c;
            EXPECT_GT(mirror[c], 2 * kTolerance)
                << name << " channel " << c << ": a mirror image would differ";
        }
    }
}

struct BadCall {
    const char* name;
    std::string arguments;
    int exitCode;
    std::string message;
};
void PrintTo(const BadCall& c, std::ostream* os) { *os << c.name; }

class TargetsCaptureBadCall : public ::testing::TestWithParam<BadCall> {};

TEST_P(TargetsCaptureBadCall, SaysWhatIsWrong) {
    ScratchDir dir;
    const RunResult r =
        RunArbook("targets capture " + GetParam().arguments + " -o '" + dir.File("out") + "'");
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetsCaptureBadCall,
    ::testing::Values(
        BadCall{"RegionOutsideThePage",
                "'" + kDataSet + "' --target coloring1 --region 0.5,0.2,1.2,0.8 x.png", 2,
                "--region must be X0,Y0,X1,Y1"},
        BadCall{"RegionInsideOut", "'" + kDataSet + "' --target coloring1 --region 0.8,0.2,0.1,0.9 x.png", 2,
                "--region must be X0,Y0,X1,Y1"},
        BadCall{"UnknownTarget", "'" + kDataSet + "' --target page9 --region 0.1,0.2,0.9,0.8 x.png", 1,
                "no target named page9 (it holds coloring1)"},
        BadCall{"UnreadableFrame",
                "'" + kDataSet + "' --target coloring1 --region 0.1,0.2,0.9,0.8 /nonexistent/frame.png", 1,
                "/nonexistent/frame.png: cannot be read as an image"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
