// The coloring capture on the GPU: a printed page whose drawing area holds six known colour patches
// is seen by the synthetic camera under perspective; the capture, taken through the region mesh,
// its texture coordinates and the render camera, must show each patch in its place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <ostream>
#include <string>

#include "experiences/ColoringRig.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Per channel, out of 255, sampled inside each patch (away from its printed outline). The camera
// adds sensor noise (sigma 2, as the demo's camera does), the image is resampled twice (the
// camera's projection, then the capture), and the region mesh follows the perspective piecewise
// linearly; the worst sample seen is 5 off.
constexpr int kTolerance = 8;

// Page 480 x 672 pixels (0.2 x 0.28 scene units); drawing area at these page fractions.
constexpr int kPageW = 480, kPageH = 672;
constexpr float kX0 = 0.15f, kY0 = 0.2f, kX1 = 0.85f, kY1 = 0.6f;
constexpr int kColumns = 3, kRows = 2;
// Row 0 is the top row of the drawing, as printed. RGB.
const cv::Vec3b kPatches[kRows][kColumns] = {{{220, 50, 40}, {40, 170, 60}, {50, 70, 210}},
                                             {{240, 200, 40}, {200, 60, 190}, {40, 190, 200}}};

cv::Mat PrintedPage() {
    cv::Mat page(kPageH, kPageW, CV_8UC3, cv::Scalar(245, 245, 245));
    const int x0 = int(kX0 * kPageW), y0 = int(kY0 * kPageH), x1 = int(kX1 * kPageW), y1 = int(kY1 * kPageH);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const cv::Vec3b rgb = kPatches[r][c];
            cv::Point a(x0 + (x1 - x0) * c / kColumns, y0 + (y1 - y0) * r / kRows);
            cv::Point b(x0 + (x1 - x0) * (c + 1) / kColumns, y0 + (y1 - y0) * (r + 1) / kRows);
            cv::rectangle(page, a, b, cv::Scalar(rgb[2], rgb[1], rgb[0]), cv::FILLED);
            cv::rectangle(page, a, b, cv::Scalar(20, 20, 20), 3);  // the printed outline
        }
    cv::putText(page, "colour me", {60, 80}, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(30, 30, 30), 3);
    return page;
}

struct PoseCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
};
void PrintTo(const PoseCase& c, std::ostream* os) { *os << c.name; }

class RegionCapturePixels : public ::testing::TestWithParam<PoseCase> {
protected:
    RegionCapturePixels() {
        Log::SetStderr(false);
        // A 16:9 screen over a 4:3 camera: the camera image covers the middle of the view only.
        Screen::SetResolution(256, 144);
        device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
        engine = std::make_unique<Engine>();
        engine->CreateScene("Coloring");
    }
    ~RegionCapturePixels() override {
        rig.reset();
        engine.reset();
        RegionCapture::savedTexture.reset();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
        Log::SetStderr(true);
    }

    std::shared_ptr<GlesDevice> device;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<ColoringRig> rig;
};

TEST_P(RegionCapturePixels, EachPatchLandsInItsPlaceWithItsColour) {
    const PoseCase& pose = GetParam();
    const CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(320, 240, ColoringRig::kFov);
    SyntheticCameraSource camera({{"page", PrintedPage(), ColoringRig::kPageWidth}},
                                 {{0, "page", pose.position, Quat::Euler(pose.euler)}}, k, /*noise=*/2.0f);
    const float pageH = ColoringRig::kPageWidth * kPageH / kPageW;
    ColoringRig::Options o;
    o.pagePosition = pose.position;
    o.pageEuler = pose.euler;
    // Page fractions (origin top-left) to page units (X right, Z towards the top edge).
    o.areaCentre = {((kX0 + kX1) / 2 - 0.5f) * ColoringRig::kPageWidth, (0.5f - (kY0 + kY1) / 2) * pageH};
    o.areaSize = {(kX1 - kX0) * ColoringRig::kPageWidth, (kY1 - kY0) * pageH};
    rig = std::make_unique<ColoringRig>(o);
    rig->frame = camera.Render(0);
    rig->capture->textureResolution = 128;
    rig->capture->writeToDisk = true;
    for (int i = 0; i < 2; ++i) {
        rig->Feed();
        engine->Step(1.0 / 60.0);
    }
    ASSERT_TRUE(rig->capture->isInit());
    rig->capture->RenderSingleFrame();
    rig->Feed();
    engine->Step(1.0 / 60.0);
    ASSERT_NE(RegionCapture::savedTexture, nullptr);
    const Texture2D& shot = *RegionCapture::savedTexture;
    if (const char* dump = std::getenv("ARBOOK_DUMP_CAPTURE")) {
        cv::Mat img(shot.height(), shot.width(), CV_8UC4, const_cast<Color32*>(shot.GetPixels32().data()));
        cv::Mat bgr;
        cv::cvtColor(img, bgr, cv::COLOR_RGBA2BGR);
        cv::flip(bgr, bgr, 0);
        cv::imwrite(std::string(dump) + "/" + pose.name + ".png", bgr);
        cv::Mat cam;
        cv::imwrite(std::string(dump) + "/" + pose.name + "-camera.png", rig->frame.image);
    }
    ASSERT_EQ(shot.width(), 128);
    ASSERT_EQ(shot.height(), int(128 * o.areaSize.y / o.areaSize.x));

    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            // The inner half of the patch: 3 x 3 points from a quarter to three quarters across.
            for (int sy = 1; sy <= 3; ++sy)
                for (int sx = 1; sx <= 3; ++sx) {
                    const float u = (c + 0.25f * sx) / kColumns;
                    const float fromTop = (r + 0.25f * sy) / kRows;
                    const int x = int(u * shot.width()),
                              y = int((1 - fromTop) * shot.height());  // rows bottom first
                    const Color32 got = shot.GetPixels32()[size_t(y) * shot.width() + x];
                    const cv::Vec3b want = kPatches[r][c];
                    const int err = std::max(
                        {std::abs(got.r - want[0]), std::abs(got.g - want[1]), std::abs(got.b - want[2])});
                    EXPECT_LE(err, kTolerance)
                        << "patch row " << r << " column " << c << " at (" << x << ", " << y << "): got ("
                        << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
                        << int(want[0]) << ", " << int(want[1]) << ", " << int(want[2]) << ")";
                }
}

INSTANTIATE_TEST_SUITE_P(
    Poses, RegionCapturePixels,
    ::testing::Values(PoseCase{"Upright", {0, 0, 0.42f}, {-90, 0, 0}},
                      PoseCase{"TiltedAndTurned", {0.02f, -0.01f, 0.38f}, {-58, 18, 8}},
                      PoseCase{"UpsideDownAndSideways", {-0.02f, 0.01f, 0.45f}, {-75, -25, 170}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
