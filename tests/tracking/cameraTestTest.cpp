/*
 * Drives the camera preview component against a scripted camera, so the outcome does not depend on
 * the host's hardware. A test first hands the camera to the tracker service, then builds the
 * preview object, then steps the engine so that the component can run. The results are read from
 * the component's public fields, from the image and aspect fitter it was given, and from the
 * captured log. The case without a camera skips the first step.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tracker/ImageTrackerService.h"
#include "tracking/cameraTest.h"

namespace arbook {
namespace {

// A camera that sees a grey wall, 320 x 240.
class WallCamera : public CameraSource {
public:
    std::string description() const override { return "wall"; }
    bool Open(std::string&) override { return true; }
    void Close() override {}
    // Builds a new frame on each call and numbers them from 0. It never reports the end of the
    // stream, so a test may step as long as it likes.
    bool Read(CameraFrame& frame) override {
        frame = CameraFrame{};
        frame.image = cv::Mat(240, 320, CV_8UC3, cv::Scalar(90, 90, 90));
        frame.index = next++;
        return true;
    }
    long next = 0;
};

class CameraPreview : public ::testing::Test {
protected:
    void SetUp() override {
        // The host's own cameras would come first; these tests are about the AR camera's source.
        engine.CreateScene("Cameras");
        if (!WebCamTexture::devices().empty()) GTEST_SKIP() << "this host has V4L2 cameras";
    }
    cameraTest* Make() {
        auto* o = SceneObject::Create("Preview");
        // Kept inactive until both references are set, so that the component does not wake with a
        // null image or fitter.
        o->SetActive(false);
        image = o->AddComponent<RawImage>();
        fitter = o->AddComponent<AspectRatioFitter>();
        auto* preview = o->AddComponent<cameraTest>();
        preview->background = image;
        preview->fit = fitter;
        o->SetActive(true);
        return preview;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
    }
    Engine engine;
    RawImage* image = nullptr;
    AspectRatioFitter* fitter = nullptr;
    LogCapture log;
};

TEST_F(CameraPreview, ShowsTheFirstCameraFacingTheChosenWayAtItsAspectRatio) {
    ImageTrackerService::Get().UseCamera(std::make_unique<WallCamera>());
    ASSERT_EQ(WebCamTexture::devices().size(), 1u);
    EXPECT_EQ(WebCamTexture::devices()[0].name, "wall");
    cameraTest* preview = Make();
    Frames(3);
    ASSERT_TRUE(preview->camAvailable);
    ASSERT_NE(preview->cameraTexture, nullptr);
    EXPECT_TRUE(preview->cameraTexture->isPlaying());
    EXPECT_EQ(image->texture.get(), preview->cameraTexture.get());
    // A negative x scale mirrors the picture left to right.
    EXPECT_EQ(image->transform()->localScale(), Vec3(-1, 1, 1));
    EXPECT_GT(preview->cameraTexture->framesReceived(), 0);
    EXPECT_EQ(preview->cameraTexture->width(), 320);
    EXPECT_FLOAT_EQ(fitter->aspectRatio(), 320.0f / 240.0f);
}

TEST_F(CameraPreview, SwitchingToAMissingFrontCameraKeepsTheBackOneAndSwitchingBackSaysSo) {
    ImageTrackerService::Get().UseCamera(std::make_unique<WallCamera>());
    cameraTest* preview = Make();
    Frames(1);
    WebCamTexture* back = preview->cameraTexture.get();
    preview->switchCamera();
    EXPECT_TRUE(preview->frontFacing);
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"False True"});
    EXPECT_EQ(preview->cameraTexture.get(), back);
    EXPECT_TRUE(back->isPlaying());
    // Emptied so that the next comparison sees just the second switch's messages.
    log.Clear();
    preview->switchCamera();
    EXPECT_EQ(log.Messages(LogLevel::Info), std::vector<std::string>{"Using back cam"});
    EXPECT_EQ(image->transform()->localScale(), Vec3(1, 1, 1));
    EXPECT_TRUE(preview->cameraTexture->isPlaying());
    // Turning the object off must stop the camera but leave the texture in place, since it is
    // still read afterwards.
    preview->sceneObject()->SetActive(false);
    EXPECT_FALSE(preview->cameraTexture->isPlaying());
}

TEST_F(CameraPreview, WithoutCamerasNothingOpens) {
    cameraTest* preview = Make();
    Frames(1);
    EXPECT_FALSE(preview->camAvailable);
    EXPECT_EQ(preview->cameraTexture, nullptr);
    // Switching with no texture open must neither crash nor write an info message.
    preview->switchCamera();
    EXPECT_EQ(preview->cameraTexture, nullptr);
    EXPECT_TRUE(log.Messages(LogLevel::Info).empty());
}

}  // namespace
}  // namespace arbook
