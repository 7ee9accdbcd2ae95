/*
 * Feeds hand-made camera frames to a CameraBackground and checks what it keeps and shows: the RGBA
 * image, the texture, and the plane that carries it. The first test projects the plane's corners
 * back through the camera's intrinsics; the second follows one red pixel from the image into the
 * texture.
 */
#include <gtest/gtest.h>

#include "FixedCameraSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/tracker/CameraBackground.h"

using namespace arbook;

TEST(CameraBackground, KeepsTheFrameAsRgbaAndCoversTheCameraViewWithItsPlane) {
    Engine engine;
    engine.CreateScene("AR");
    SceneObject* camera = SceneObject::Create("ARCamera");
    auto* background = camera->AddComponent<CameraBackground>();
    ASSERT_NE(background->backgroundPlane(), nullptr);
    EXPECT_FALSE(background->cameraTexturesCreated());
    int hookCalls = 0;
    // Counts just the calls that bring a four-channel image, so one check covers both the call and
    // the conversion.
    background->set_frameHook([&](CameraBackground&, const cv::Mat& rgba) { hookCalls += rgba.channels() == 4; });

    background->UpdateBackground(TrackingState(0, TrackingResult()));
    EXPECT_FALSE(background->cameraTexturesCreated()) << "a state without an image changes nothing";

    CameraFrame frame;
    frame.image = cv::Mat(48, 64, CV_8UC3, cv::Scalar(10, 20, 30));  // BGR
    frame.intrinsics = CameraIntrinsics::FromFieldOfView(64, 48, 50);
    // Moves the optical centre away from the middle of the image, so a plane that is merely
    // centred in front of the camera would miss the edges.
    frame.intrinsics.cx = 40;
    background->UpdateBackground(TrackingState(1, TrackingResult(), frame));
    ASSERT_TRUE(background->cameraTexturesCreated());
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(background->cameraImageRGBA().at<cv::Vec4b>(0, 0), cv::Vec4b(30, 20, 10, 255));

    // The plane's corners project onto the image's outer pixel edges.
    Transform* plane = background->backgroundPlane()->transform();
    const CameraIntrinsics& k = frame.intrinsics;
    // Two opposite corners fix the rectangle's four sides.
    for (Vec2 corner : {Vec2(-0.5f, 0.5f), Vec2(0.5f, -0.5f)}) {
        Vec3 p = plane->TransformPoint(Vec3(corner, 0));
        // Image rows grow downwards while y points up, hence the minus in v.
        double u = k.fx * p.x / p.z + k.cx, v = k.cy - k.fy * p.y / p.z;
        // Pixel centres lie on whole numbers, so the outer edges are half a pixel further out:
        // -0.5 and 63.5 across, -0.5 and 47.5 down.
        EXPECT_NEAR(u, corner.x < 0 ? -0.5 : k.width - 0.5, 1e-3);
        EXPECT_NEAR(v, corner.y > 0 ? -0.5 : k.height - 0.5, 1e-3);
    }
}

TEST(CameraBackground, DrawsTheFrameAsATextureOnItsPlaneBottomRowFirst) {
    Engine engine;
    engine.CreateScene("AR");
    auto* background = SceneObject::Create("ARCamera")->AddComponent<CameraBackground>();
    CameraFrame frame;
    // Rows come first here, but width comes first in the intrinsics below; unequal sides would
    // show a mix-up.
    frame.image = cv::Mat(4, 2, CV_8UC3, cv::Scalar(0, 0, 0));
    frame.image.at<cv::Vec3b>(0, 0) = cv::Vec3b(0, 0, 255);  // top-left red (BGR)
    frame.intrinsics = CameraIntrinsics::FromFieldOfView(2, 4, 50);
    background->UpdateBackground(TrackingState(1, TrackingResult(), frame));
    Texture2D* texture = background->cameraTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 4);
    // Image row 0 becomes texture row 4 - 1 - 0 = 3.
    EXPECT_EQ(texture->GetPixel(0, 3), Color(1, 0, 0, 1)) << "the image's top row is the texture's last";
    EXPECT_EQ(texture->wrapMode, TextureWrapMode::Clamp) << "sampled past its edges, it shows its edges";
    auto* renderer = background->backgroundPlane()->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), background->backgroundMaterial());
    EXPECT_EQ(background->backgroundMaterial()->GetTexture("_MainTex"), texture);
    ASSERT_NE(background->backgroundPlane()->GetComponent<MeshFilter>(), nullptr);
}
