// The demo book's coloring page as `make demo` plays it: the synthetic camera looks at the page a
// child colored, the OpenCV tracker finds it, the gaze selects it, and the fish receives the
// capture. What the fish wears must be the child's colours, region by region.

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/device/Permissions.h"
#include "platform/render/Graphics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/tracker/TrackerBackends.h"
#include "tracking/ExperienceControl.h"

using namespace arbook;

namespace {

const std::string kBook = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
// The drawing area in page pixels, and points inside its regions in drawing-area pixels: the
// head, the body's front, the stripe, its back, the tail and the two fins.
const cv::Rect kArea(40, 136, 400, 408);
const cv::Point kRegions[] = {{85, 232},  {155, 205}, {215, 205}, {275, 205},
                              {352, 150}, {190, 95},  {190, 310}};
// Per channel, out of 255, between block means of the capture and of the page as colored (crayon
// strokes leave paper between them; the pose comes from the tracker).
constexpr double kTolerance = 40;

TEST(DemoColoringPage, TheFishWearsTheColoursTheChildGaveEachRegion) {
    Log::SetStderr(false);
    LogCapture log;
    Permissions::Reset();
    ExperienceControl::ClearController();
    Screen::SetResolution(320, 180);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    {
        Engine engine;
        Application::set_streamingAssetsPath(kBook + "/packaged");
        std::string error;
        ASSERT_TRUE(TrackerBackends::Install(engine, "opencv",
                                             "synthetic:" + kBook + "/camera/coloring_path.json", "", error))
            << error;
        SceneManager::OpenBook(Book::Open(kBook));
        ASSERT_TRUE(SceneManager::LoadScene("scenes/ColoringDemo.scene.json"));
        for (int f = 0; f < 100 && !log.ContainsSubstring("captured"); ++f) engine.Step(1.0 / 60.0);
        engine.Step(1.0 / 60.0);
        ASSERT_TRUE(log.ContainsSubstring("RegionCapture on Region: captured "));
        MeshRenderer* fish = nullptr;
        for (auto* r : engine.FindObjectsOfType<MeshRenderer>(true))
            if (r->sceneObject()->name() == "Fish") fish = r;
        ASSERT_NE(fish, nullptr);
        auto* capture = dynamic_cast<RenderTexture*>(fish->sharedMaterial()->GetTexture("_MainTex"));
        ASSERT_NE(capture, nullptr);
        std::vector<uint8_t> rgba;
        ASSERT_TRUE(device->ReadPixels(capture->gpuHandle(), capture->width(), capture->height(),
                                       {0, 0, capture->width(), capture->height()}, rgba));
        cv::Mat shot(capture->height(), capture->width(), CV_8UC4, rgba.data()), shotBgr;
        cv::cvtColor(shot, shotBgr, cv::COLOR_RGBA2BGR);
        cv::flip(shotBgr, shotBgr, 0);  // rows from the top, as the page
        const cv::Mat page = cv::imread(kBook + "/assets/coloring/coloring1-colored.jpg");
        ASSERT_FALSE(page.empty());
        cv::Mat drawn;
        cv::resize(page(kArea), drawn, shotBgr.size(), 0, 0, cv::INTER_AREA);
        for (const cv::Point& p : kRegions) {
            const cv::Point at(p.x * drawn.cols / kArea.width, p.y * drawn.rows / kArea.height);
            const cv::Rect block(at - cv::Point(8, 8), cv::Size(17, 17));
            const cv::Scalar want = cv::mean(drawn(block)), got = cv::mean(shotBgr(block));
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got[c], want[c], kTolerance)
                    << "region at (" << p.x << ", " << p.y << ") channel " << c;
        }
    }
    Graphics::SetDevice(nullptr);
    Screen::Reset();
    Log::SetStderr(true);
}

}  // namespace
