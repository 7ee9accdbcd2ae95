/*
 * Checks a camera's matrices, its conversions between world, viewport and screen space, and the
 * order in which a frame announces and draws cameras. The geometry tests get a camera from the
 * fixture's MakeCamera and compare its answers with fixed numbers or with the inverse conversion,
 * without stepping the engine. The rendering tests register handlers on RenderPipelineManager, run
 * engine.Step or Camera::Render, and then read which views the fixture's device recorded.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/RenderPipelineManager.h"

using namespace arbook;
using arbook::testing::ExpectNear;

namespace {

class CameraTest : public arbook::testing::RenderFixture {};

TEST_F(CameraTest, PerspectiveProjectionUsesVerticalFieldOfViewAndTargetAspect) {
    Camera* cam = MakeCamera("cam");
    const Mat4 p = cam->projectionMatrix();  // fov 60, 1280 × 720, near 0.3, far 1000
    // Half of the 60° vertical angle is 30°, and 1 / tan 30° = 1.7320508. The horizontal term is
    // this divided by the aspect, so a wider target shows more at the sides and the same height.
    EXPECT_NEAR(p[1][1], 1.7320508f, 1e-5f);
    EXPECT_NEAR(p[0][0], 1.7320508f * 720 / 1280, 1e-5f);
    EXPECT_NEAR(p[2][2], -(1000 + 0.3f) / (1000 - 0.3f), 1e-5f);
    EXPECT_NEAR(p[3][2], -2 * 1000 * 0.3f / (1000 - 0.3f), 1e-5f);
    // Matrices are indexed column first, so this is the term that puts -z into w; the later
    // division by w then shrinks things with distance.
    EXPECT_FLOAT_EQ(p[2][3], -1);
}

TEST_F(CameraTest, OrthographicProjectionUsesHalfHeight) {
    Camera* cam = MakeCamera("cam");
    cam->orthographic = true;
    cam->orthographicSize = 5;
    cam->set_aspect(2);
    const Mat4 p = cam->projectionMatrix();
    // Half the height is 5 and the aspect is 2, so half the width is 10: the scales are 1/10
    // across and 1/5 up.
    EXPECT_NEAR(p[0][0], 0.1f, 1e-6f);
    EXPECT_NEAR(p[1][1], 0.2f, 1e-6f);
    EXPECT_NEAR(p[2][2], -2 / (1000 - 0.3f), 1e-6f);
    EXPECT_FLOAT_EQ(p[3][3], 1);
}

TEST_F(CameraTest, WorldToCameraLooksDownNegativeZ) {
    Camera* cam = MakeCamera("cam", Vec3(1, 2, 3));
    // The point is 10 units further along world +Z than the camera at z = 3. View space flips that
    // axis, so what lies ahead has negative z.
    ExpectNear(Vec3(cam->worldToCameraMatrix() * Vec4(1, 2, 13, 1)), Vec3(0, 0, -10));
}

// One world point and where it must land. Viewport x and y run from 0 to 1 across the view and go
// beyond that outside it; z is the distance ahead of the camera in world units, negative behind
// it.
struct ViewportCase {
    const char* name;
    bool orthographic;
    Vec3 cameraEuler;
    Vec3 world;
    Vec3 viewport;
};

class WorldToViewport : public arbook::testing::RenderFixture,
                        public ::testing::WithParamInterface<ViewportCase> {};

TEST_P(WorldToViewport, MapsPointsOnAndOutsideTheView) {
    const auto& c = GetParam();
    // A square screen with a 90° field of view makes the half-width at depth d equal to d. So (5,
    // -5, 10) gives 0.5 + 5/20 = 0.75 across and 0.5 - 5/20 = 0.25 up. In the orthographic cases
    // the half-width is 5 at every depth, so x = -10 gives 0.5 - 10/10 = -0.5.
    Screen::SetResolution(800, 800);
    Camera* cam = MakeCamera("cam", Vec3(0), c.cameraEuler);
    cam->fieldOfView = 90;
    cam->orthographic = c.orthographic;
    cam->orthographicSize = 5;
    ExpectNear(cam->WorldToViewportPoint(c.world), c.viewport);
    ExpectNear(cam->WorldToScreenPoint(c.world), Vec3(c.viewport.x * 800, c.viewport.y * 800, c.viewport.z),
               1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Camera, WorldToViewport,
    ::testing::Values(
        ViewportCase{"Centre", false, Vec3(0), Vec3(0, 0, 10), Vec3(0.5f, 0.5f, 10)},
        ViewportCase{"RightEdge", false, Vec3(0), Vec3(10, 0, 10), Vec3(1, 0.5f, 10)},
        ViewportCase{"LowerRightQuarter", false, Vec3(0), Vec3(5, -5, 10), Vec3(0.75f, 0.25f, 10)},
        ViewportCase{"PastTheRightEdge", false, Vec3(0), Vec3(20, 0, 10), Vec3(1.5f, 0.5f, 10)},
        ViewportCase{"BehindHasNegativeDepth", false, Vec3(0), Vec3(0, 0, -5), Vec3(0.5f, 0.5f, -5)},
        // Turned 90° about Y the camera looks along +X and its right is -Z.
        ViewportCase{"TurnedCameraCentre", false, Vec3(0, 90, 0), Vec3(10, 0, 0), Vec3(0.5f, 0.5f, 10)},
        ViewportCase{"TurnedCameraRight", false, Vec3(0, 90, 0), Vec3(10, 0, -10), Vec3(1, 0.5f, 10)},
        ViewportCase{"OrthographicCorner", true, Vec3(0), Vec3(5, -5, 3), Vec3(1, 0, 3)},
        ViewportCase{"OrthographicOutside", true, Vec3(0), Vec3(-10, 0, 3), Vec3(-0.5f, 0.5f, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraTest, ViewportRaysStartOnTheNearPlaneAndPassThroughThePoint) {
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera("cam", Vec3(1, 2, 3), Vec3(10, 30, 0));
        cam->orthographic = ortho;
        // The last point lies outside the view, so the conversions must not clamp to 0..1.
        for (Vec3 v : {Vec3(0.5f, 0.5f, 0), Vec3(0, 0, 0), Vec3(0.9f, 0.2f, 0), Vec3(1.3f, -0.4f, 0)}) {
            const Ray ray = cam->ViewportPointToRay(v);
            const Vec3 atOrigin = cam->WorldToViewportPoint(ray.origin);
            ExpectNear(atOrigin, Vec3(v.x, v.y, cam->nearClipPlane), 1e-3f);
            // The expected z is taken from the result itself, so just x and y are compared: 20
            // units along a slanted ray is less than 20 units of depth.
            ExpectNear(cam->WorldToViewportPoint(ray.GetPoint(20)),
                       Vec3(v.x, v.y, cam->WorldToViewportPoint(ray.GetPoint(20)).z), 1e-3f);
            ExpectNear(cam->WorldToViewportPoint(cam->ViewportToWorldPoint(Vec3(v.x, v.y, 7))),
                       Vec3(v.x, v.y, 7), 1e-3f);
        }
        if (ortho) {
            // Orthographic rays are parallel, so even an off-centre point must give the camera's
            // forward direction.
            const Ray ray = cam->ViewportPointToRay(Vec3(0.1f, 0.8f, 0));
            ExpectNear(ray.direction, cam->transform()->forward());
        }
    }
}

TEST_F(CameraTest, TwoEyeRigViewportsSplitTheScreen) {
    Screen::SetResolution(1400, 800);
    Camera* left = MakeCamera("left", Vec3(-0.03f, 0, 0));
    Camera* right = MakeCamera("right", Vec3(0.03f, 0, 0));
    left->rect = {0.125f, 0, 0.375f, 0.594f};
    right->rect = {0.5f, 0, 0.375f, 0.594f};
    // On a 1400 wide screen, 0.125 gives 175 and 0.375 gives 525 pixels. The eyes meet at 700,
    // which is 0.5 of the width.
    EXPECT_EQ(left->pixelRect(), (Rect{175, 0, 525, 0.594f * 800}));
    EXPECT_EQ(right->pixelRect(), (Rect{700, 0, 525, 0.594f * 800}));
    EXPECT_NEAR(left->aspect(), 525 / (0.594f * 800), 1e-5f);
    // The point straight ahead of each eye is the centre of that eye's half.
    ExpectNear(left->WorldToViewportPoint(Vec3(-0.03f, 0, 5)), Vec3(0.5f, 0.5f, 5));
    // Screen points count from the corner of the whole screen, not of the eye's rectangle: 175 +
    // 525/2 = 437.5 across and 475.2/2 = 237.6 up. The right eye starts at 700, hence 962.5.
    ExpectNear(left->WorldToScreenPoint(Vec3(-0.03f, 0, 5)), Vec3(437.5f, 237.6f, 5), 1e-2f);
    ExpectNear(right->WorldToScreenPoint(Vec3(0.03f, 0, 5)), Vec3(962.5f, 237.6f, 5), 1e-2f);
    const Ray ray = right->ScreenPointToRay(Vec3(962.5f, 237.6f, 0));
    ExpectNear(ray.direction, Vec3(0, 0, 1));
}

TEST_F(CameraTest, RenderTargetSizeDrivesPixelRectAndAspect) {
    Camera* cam = MakeCamera("cam");
    RenderTexture rt(512, 256, 16);
    cam->targetTexture = &rt;
    EXPECT_EQ(cam->pixelRect(), (Rect{0, 0, 512, 256}));
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    // The texture is a local that ends with this test while the camera belongs to the fixture's
    // scene, so the pointer is cleared first.
    cam->targetTexture = nullptr;
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
    Camera* untagged = MakeCamera("untagged");
    Camera* first = MakeCamera("first");
    Camera* second = MakeCamera("second");
    first->sceneObject()->set_tag("MainCamera");
    second->sceneObject()->set_tag("MainCamera");
    EXPECT_EQ(Camera::main(), first);
    first->set_enabled(false);
    EXPECT_EQ(Camera::main(), second);
    // Deactivating the object takes its camera out just as disabling the component does, for both
    // main() and allCameras().
    second->sceneObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras(), std::vector<Camera*>{untagged});
}

TEST_F(CameraTest, EachEnabledCameraInDepthOrderIsAnnouncedThenDrawn) {
    // Created before the camera with the lower depth, so drawing in creation order would fail the
    // test.
    Camera* late = MakeCamera("late");
    late->depth = 5;
    Camera* early = MakeCamera("early");
    early->depth = -1;
    MakeCamera("off")->set_enabled(false);
    std::vector<std::string> log;
    const int id =
        RenderPipelineManager::AddBeginCameraRendering([&](ScriptableRenderContext& ctx, Camera& cam) {
            EXPECT_EQ(ctx.device, device.get());
            EXPECT_EQ(Camera::current(), &cam);
            // The count of views recorded so far shows that the handler runs before its own camera
            // is drawn: 0 for the first camera, 1 for the second.
            log.push_back(cam.sceneObject()->name() + " after " + std::to_string(device->views().size()) +
                          " drawn");
        });
    engine.Step(1.0 / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"early after 0 drawn", "late after 1 drawn"}));
    EXPECT_EQ(device->DrawnCameras(), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(Camera::current(), nullptr);

    RenderPipelineManager::RemoveBeginCameraRendering(id);
    log.clear();
    engine.Step(1.0 / 60);
    EXPECT_TRUE(log.empty());
    // The device keeps views from earlier steps, so two cameras over two steps make 4. Drawing
    // goes on after the handler is removed.
    EXPECT_EQ(device->views().size(), 4u);
}

TEST_F(CameraTest, ExplicitRenderDrawsADisabledCameraOnce) {
    Camera* capture = MakeCamera("capture");
    capture->set_enabled(false);
    int begins = 0;
    RenderPipelineManager::AddBeginCameraRendering([&](ScriptableRenderContext&, Camera&) { ++begins; });
    capture->Render();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(device->DrawnCameras(), std::vector<std::string>{"capture"});
    // A frame step skips the disabled camera, so the list still holds the single explicit draw.
    engine.Step(1.0 / 60);
    EXPECT_EQ(device->DrawnCameras(), std::vector<std::string>{"capture"});
}

TEST_F(CameraTest, HandlerThatUnsubscribesAnotherStopsItAtOnce) {
    MakeCamera("a");
    MakeCamera("b");
    // The first handler captures `second` by reference because the id is known only after the
    // other handler has been added, before any rendering starts.
    int second = 0, calls = 0;
    RenderPipelineManager::AddBeginCameraRendering([&](ScriptableRenderContext&, Camera&) {
        ++calls;
        // This runs once per camera, so for the second camera it passes an id that has already
        // been removed, which must do no harm.
        RenderPipelineManager::RemoveBeginCameraRendering(second);
    });
    second = RenderPipelineManager::AddBeginCameraRendering(
        [&](ScriptableRenderContext&, Camera&) { ADD_FAILURE(); });
    engine.Step(1.0 / 60);
    // Two cameras, one call each: removing the other handler in mid-announcement must not make
    // this one skip or repeat.
    EXPECT_EQ(calls, 2);
}

}  // namespace
