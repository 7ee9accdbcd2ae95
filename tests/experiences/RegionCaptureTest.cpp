// The coloring capture on the null device: the same logic as on the GPU, without pixels. What the
// capture looks like is tested on GLES (gles/RegionCapturePixelTest.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "experiences/ColoringRig.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/Graphics.h"
#include "platform/render/null/NullRenderDevice.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Fixture for all the tests here. It owns the null device, the engine with one empty scene, and
// the rigs a test asks for. Everything is rebuilt for each test, so recorded views, render target
// counts and logged lines start from nothing.
class RegionCaptureTest : public ::testing::Test {
protected:
    // The default screen is 4:3; derived fixtures pass another size where the aspect matters. The
    // device is installed before the engine and its scene exist, so whatever they create lands on
    // the null device.
    explicit RegionCaptureTest(int width = 640, int height = 480) {
        Log::SetStderr(false);
        Screen::SetResolution(width, height);
        device = std::make_shared<NullRenderDevice>();
        Graphics::SetDevice(device);
        engine = std::make_unique<Engine>();
        engine->CreateScene("Coloring");
    }
    // Tears down in reverse: rigs while their scene still lives, then the engine, then the global
    // device. The fixture's own pointer keeps the device alive until after this body, so late
    // releases still have a device to go to. savedTexture is static and would otherwise carry over
    // into the next test.
    ~RegionCaptureTest() override {
        rigs.clear();
        engine.reset();
        Graphics::SetDevice(nullptr);
        Screen::Reset();
        RegionCapture::savedTexture.reset();
        Log::SetStderr(true);
    }

    // The first rig stands alone and each later one is handed the first. The rigs are held by
    // pointer, so a reference returned earlier stays valid when the vector grows.
    ColoringRig& Rig(const ColoringRig::Options& o = {}) {
        rigs.push_back(std::make_unique<ColoringRig>(o, rigs.empty() ? nullptr : rigs.front().get()));
        return *rigs.back();
    }
    // A frame: the tracker driver hands the camera image to the background, then the engine runs.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Only the first rig feeds an image, however many there are. With feed off, frames run
            // as if the camera had not delivered anything yet.
            if (!rigs.empty() && feed) rigs.front()->Feed();
            engine->Step(1.0 / 60.0);
        }
    }
    // Counts the views recorded since the last ClearViews. Two rigs use the same camera names, so
    // their views add up.
    int Views(const std::string& camera) const {
        int n = 0;
        for (auto& v : device->views()) n += v.cameraName == camera;
        return n;
    }

    LogCapture log;
    std::shared_ptr<NullRenderDevice> device;
    std::unique_ptr<Engine> engine;
    std::vector<std::unique_ptr<ColoringRig>> rigs;
    bool feed = true;
};

TEST_F(RegionCaptureTest, InitialisesOnceTheCameraTexturesExistAndHidesTheRegionFromTheArCamera) {
    ColoringRig& rig = Rig();
    // Holds the image back so that what happens before initialisation can be told from what needs
    // the image. The layer is already hidden and the coordinates already sized at this point; only
    // the material has to wait.
    feed = false;
    Step(3);
    EXPECT_FALSE(rig.capture->isInit()) << "no camera image yet";
    EXPECT_FALSE(LayerMask(rig.arCamera->cullingMask).Contains(ColoringRig::kLayer));
    EXPECT_EQ(rig.capture->uvs().size(), size_t(rig.capture->regionMesh()->vertexCount()));
    feed = true;
    Step();
    ASSERT_TRUE(rig.capture->isInit());
    auto* region = rig.region->GetComponent<MeshRenderer>();
    EXPECT_EQ(region->sharedMaterial(), rig.capture->regionCaptureMaterial());
    EXPECT_EQ(rig.capture->regionCaptureMaterial()->shader(), rig.background->backgroundMaterial()->shader());
    EXPECT_EQ(rig.capture->regionCaptureMaterial()->GetTexture("_MainTex"), rig.background->cameraTexture());
    // The region's own mesh changes, not the shared plane every other object draws.
    EXPECT_NE(rig.capture->regionMesh(), Primitives::SharedMesh(PrimitiveType::Plane));
    // Drops the views of the earlier frames, so the loop below judges one frame drawn after
    // initialisation.
    device->ClearViews();
    Step();
    for (auto& v : device->views())
        for (auto& item : v.items) EXPECT_NE(item.renderer, region) << v.cameraName << " drew the region";
}

TEST_F(RegionCaptureTest, TextureCoordinatesAreWhereEachVertexLiesInTheCameraImageOnEveryChannel) {
    ColoringRig& rig = Rig();
    Step(2);
    Mesh* mesh = rig.capture->regionMesh();
    ASSERT_NE(mesh, nullptr);
    // Taken before the page moves, so it describes the region as the last frame saw it. It is not
    // used again after the move.
    const Mat4 toWorld = rig.region->transform()->localToWorldMatrix();
    for (int i = 0; i < mesh->vertexCount(); ++i) {
        const Vec3 vp =
            rig.arCamera->WorldToViewportPoint(Vec3(toWorld * Vec4(mesh->vertices()[size_t(i)], 1)));
        // The coordinates are written to each of the mesh's channels, so a shader may sample any
        // of them and get the same position.
        for (int channel = 0; channel < Mesh::UvChannels; ++channel) {
            ASSERT_NEAR(mesh->uv(channel)[size_t(i)].x, vp.x, 1e-5)
                << "vertex " << i << " channel " << channel;
            ASSERT_NEAR(mesh->uv(channel)[size_t(i)].y, vp.y, 1e-5)
                << "vertex " << i << " channel " << channel;
        }
    }
    // The page moves: the next frame's coordinates follow it.
    const Vec2 before = mesh->uv(0)[0];
    // Moving the parent page is enough: the region itself is not touched, so the coordinates have
    // to come from world positions computed anew in the frame. A shift to the right must raise x
    // in the image.
    rig.page->transform()->set_position(rig.page->transform()->position() + Vec3(0.02f, 0, 0));
    Step();
    EXPECT_GT(mesh->uv(0)[0].x, before.x + 0.01f);
}

// One combination of the three correction flags and the coordinate it must give.
struct CorrectionCase {
    const char* name;
    bool flipX, flipY, rotate90;
    Vec2 expected;  // for a vertex at viewport (0.25, 0.75)
};
// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class RegionCaptureCorrection : public RegionCaptureTest,
                                public ::testing::WithParamInterface<CorrectionCase> {
protected:
    // A square screen gives the orthographic camera the same half-width as half-height, which the
    // exact positions below rely on.
    RegionCaptureCorrection() : RegionCaptureTest(64, 64) {}
};

// An orthographic AR camera of half-height 1 over a square screen: a world point's viewport
// position is exactly ((x + 1) / 2, (y + 1) / 2), so vertices land exactly where a case puts them.
SceneObject* ExactRegion(ColoringRig& rig, const std::vector<Vec3>& vertices) {
    // Without perspective the distance of 5 has no effect on where a vertex lands; it only puts
    // the region in front of the camera.
    rig.arCamera->orthographic = true;
    rig.arCamera->orthographicSize = 1;
    // Detached from the page, the region's local transform is its world transform, so the vertices
    // given are world x and y.
    rig.region->transform()->SetParent(nullptr);
    rig.region->transform()->set_position(Vec3(0, 0, 5));
    rig.region->transform()->set_rotation(Quat::identity);
    rig.region->transform()->set_localScale(Vec3(1));
    auto mesh = std::make_shared<Mesh>("exact");
    mesh->set_vertices(vertices);
    std::vector<int> tris;
    // A triangle fan around vertex 0: four vertices give (0, 1, 2) and (0, 2, 3), three give a
    // single triangle.
    for (int i = 0; i + 2 < int(vertices.size()); ++i) tris.insert(tris.end(), {0, i + 1, i + 2});
    mesh->set_triangles(tris);
    // Callers do this before their first frame, so the capture works from this mesh and not from
    // the rig's own.
    rig.region->GetComponent<MeshFilter>()->sharedMesh = mesh;
    return rig.region;
}

// Vertex 0 at (-0.5, 0.5) lies at viewport (0.25, 0.75). FlipXThenRotate proves the order:
// mirroring gives (0.75, 0.75) and swapping leaves that alone, whereas swapping first to (0.75,
// 0.25) and then mirroring x would give (0.25, 0.25). The case All gives the same result either
// way.
TEST_P(RegionCaptureCorrection, MirrorsThenSwapsTheCoordinates) {
    const CorrectionCase& c = GetParam();
    ColoringRig& rig = Rig();
    ExactRegion(rig, {{-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}});
    rig.capture->flipX = c.flipX;
    rig.capture->flipY = c.flipY;
    rig.capture->rotate90 = c.rotate90;
    Step(2);
    ASSERT_EQ(rig.capture->uvs().size(), 3u);
    // An exact comparison is possible because these positions are all binary fractions that floats
    // hold without rounding.
    EXPECT_EQ(rig.capture->uvs()[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionCaptureCorrection,
    ::testing::Values(CorrectionCase{"None", false, false, false, {0.25f, 0.75f}},
                      CorrectionCase{"FlipX", true, false, false, {0.75f, 0.75f}},
                      CorrectionCase{"FlipY", false, true, false, {0.25f, 0.25f}},
                      CorrectionCase{"Rotate90", false, false, true, {0.75f, 0.25f}},
                      CorrectionCase{"FlipXThenRotate", true, false, true, {0.75f, 0.75f}},
                      CorrectionCase{"FlipYThenRotate", false, true, true, {0.25f, 0.25f}},
                      CorrectionCase{"All", true, true, true, {0.25f, 0.75f}}),
    [](const auto& info) { return std::string(info.param.name); });

// A placement of a region that would fill the view exactly, and whether it then counts as outside.
struct EdgeCase {
    const char* name;
    Vec3 shift;  // of the whole region, from exactly filling the view
    bool outside;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class RegionCaptureEdge : public RegionCaptureTest, public ::testing::WithParamInterface<EdgeCase> {
protected:
    RegionCaptureEdge() : RegionCaptureTest(64, 64) {}
};

// The corners at -1 and 1 map to viewport 0 and 1, and those limits still count as inside. A shift
// of 0.01 puts the right side at (1.01 + 1) / 2 = 1.005, which is already outside, so the check
// has no slack of that size.
TEST_P(RegionCaptureEdge, VerticesExactlyOnTheImageEdgeAreInside) {
    ColoringRig& rig = Rig();
    ExactRegion(rig, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}});
    rig.region->transform()->set_position(Vec3(0, 0, 5) + GetParam().shift);
    rig.capture->checkOutOfBounds = true;
    Step(2);
    for (const Vec2& uv : rig.capture->uvs()) {
        // The exact edge values are demanded only of the unshifted case; for the shifted ones the
        // condition holds by its last term.
        EXPECT_TRUE(uv.x == 0 || uv.x == 1 || GetParam().outside) << uv.x;
        EXPECT_TRUE(uv.y == 0 || uv.y == 1 || GetParam().outside) << uv.y;
    }
    // No capture is running here: the flag follows the region regardless, while the events tested
    // further down need a running capture.
    EXPECT_EQ(rig.capture->planeIsOutOfBounds(), GetParam().outside);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionCaptureEdge,
                         ::testing::Values(EdgeCase{"ExactlyTheView", {0, 0, 0}, false},
                                           EdgeCase{"PastTheRight", {0.01f, 0, 0}, true},
                                           EdgeCase{"PastTheBottom", {0, -0.01f, 0}, true},
                                           EdgeCase{"PastTheLeftAndTop", {-0.01f, 0.01f, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A render camera scale and a resolution, with the texture size they must produce.
struct SizeCase {
    const char* name;
    Vec3 cameraScale;
    int resolution;
    int width, height;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class RegionCaptureSize : public RegionCaptureTest, public ::testing::WithParamInterface<SizeCase> {};

// The longer side of the camera's scale gets the full resolution and the other side its share,
// truncated to whole pixels. A scale of 3 by 1 at 512 gives 512 / 3 = 170.67, so 170. Only the
// ratio counts: 3 by 3 is as large as 1 by 1.
TEST_P(RegionCaptureSize, CaptureTextureFollowsTheRenderCameraScale) {
    const SizeCase& c = GetParam();
    ColoringRig& rig = Rig();
    // Scale from above the camera enters the size too: the zero scale case further down reports
    // 0.012 for a local scale of 1. With the region at 1 the camera's own scale decides the ratio.
    rig.region->transform()->set_localScale(Vec3(1));
    rig.renderCamera->transform()->set_localScale(c.cameraScale);
    rig.capture->textureResolution = c.resolution;
    Step(2);
    rig.capture->BeginRenderingToTexture();
    RenderTexture* rt = rig.capture->renderTexture();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rig.capture->textureResolutionX(), c.width);
    EXPECT_EQ(rig.capture->textureResolutionY(), c.height);
    // Looks the texture up on the device, because the size reported by the capture alone would not
    // show that a target of that size was really made.
    const auto* gpu = device->Find(rt->gpuHandle());
    ASSERT_NE(gpu, nullptr) << "made on the device at once";
    EXPECT_EQ(gpu->width, c.width);
    EXPECT_EQ(gpu->height, c.height);
    // A flat region drawn alone needs no depth buffer.
    EXPECT_EQ(gpu->depthBits, 0);
    EXPECT_EQ(rig.renderCamera->targetTexture.get(), rt);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionCaptureSize,
                         ::testing::Values(SizeCase{"Wide", {2, 1, 1}, 512, 512, 256},
                                           SizeCase{"Tall", {1, 2, 1}, 512, 256, 512},
                                           SizeCase{"Square", {1, 1, 1}, 512, 512, 512},
                                           SizeCase{"EqualButLarge", {3, 3, 1}, 512, 512, 512},
                                           SizeCase{"ThirdTruncated", {3, 1, 1}, 512, 512, 170},
                                           SizeCase{"OtherResolution", {1, 1.5f, 1}, 300, 200, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one capture through its life: the render happens inside the call, the hand-over to the
// model and the clean-up wait for the next frame, and a second capture then takes the place of the
// first.
TEST_F(RegionCaptureTest, SingleFrameRendersAtOnceAndReachesTheModelAtTheEndOfTheNextFrame) {
    ColoringRig& rig = Rig();
    rig.capture->writeToDisk = true;
    // Kept from before the capture, when the model still draws with its authored material. Later
    // the model must carry the texture on a different material.
    Material* shared = rig.modelRenderer->sharedMaterial();
    Step(2);
    // Cleared so that the count of one below covers the two calls and none of the earlier frames.
    device->ClearViews();
    rig.capture->RenderSingleFrame();
    rig.capture->RenderSingleFrame();  // while one runs: nothing
    EXPECT_TRUE(rig.capture->isRenderingTexture());
    EXPECT_TRUE(rig.renderCamera->sceneObject()->activeSelf());
    EXPECT_EQ(rig.renderCamera->sceneObject()->layer(), ColoringRig::kLayer);
    // The mask is exactly the region's one bit, so nothing else in the scene can get into the
    // texture.
    EXPECT_EQ(rig.renderCamera->cullingMask, 1 << ColoringRig::kLayer);
    ASSERT_EQ(Views("RenderCamera"), 1) << "rendered once, at once";
    const ViewDraw& view = device->views().back();
    ASSERT_EQ(view.items.size(), 1u) << "the render camera sees the region alone";
    EXPECT_EQ(view.items[0].renderer, rig.region->GetComponent<MeshRenderer>());
    EXPECT_EQ(view.items[0].material, rig.capture->regionCaptureMaterial());
    // The view went to the capture texture and not to the screen.
    EXPECT_EQ(view.target, rig.capture->renderTexture()->gpuHandle());
    EXPECT_EQ(device->LiveCount(NullRenderDevice::Kind::RenderTarget), 1);

    RenderTexture* capture = rig.capture->renderTexture();
    // This one frame ends the capture: the model gets the texture, and the camera is switched off
    // and lets go of its target.
    Step();
    EXPECT_FALSE(rig.capture->isRenderingTexture());
    EXPECT_FALSE(rig.renderCamera->sceneObject()->activeSelf());
    EXPECT_EQ(rig.renderCamera->targetTexture.get(), nullptr);
    EXPECT_EQ(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), capture);
    EXPECT_NE(shared->GetTexture("_MainTex"), capture) << "the authored material is left alone";
    ASSERT_NE(RegionCapture::savedTexture, nullptr);
    EXPECT_EQ(RegionCapture::savedTexture->width(), capture->width());
    EXPECT_EQ(RegionCapture::savedTexture->height(), capture->height());
    EXPECT_FALSE(RegionCapture::savedTexture->mipChain());

    // The coloring stays until the next capture, which replaces (and releases) the texture.
    Step(10);
    EXPECT_EQ(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), capture);
    rig.capture->RenderSingleFrame();
    Step();
    // The new texture is not compared with the old pointer, since that one has been released and
    // its address may be used again. The counts below show the replacement instead: one target
    // alive, one released.
    EXPECT_NE(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), rig.capture->renderTexture());
    EXPECT_EQ(device->LiveCount(NullRenderDevice::Kind::RenderTarget), 1);
    EXPECT_EQ(device->ReleasedCount(NullRenderDevice::Kind::RenderTarget), 1);
}

TEST_F(RegionCaptureTest, TwoRegionsCaptureInOneFrameEachIntoItsOwnTexture) {
    ColoringRig& a = Rig();
    // The second page lies to the side and its region has a layer of its own. On a shared layer
    // each render camera would draw both regions, and the check for one item per view would fail.
    ColoringRig& b = Rig({.pagePosition = {0.25f, 0, 0.6f}, .layer = 11});
    Step(2);
    device->ClearViews();
    // Both captures start before any frame runs, so they overlap and neither may wait for the
    // other or take its target.
    a.capture->RenderSingleFrame();
    b.capture->RenderSingleFrame();
    ASSERT_NE(a.capture->renderTexture(), nullptr);
    ASSERT_NE(b.capture->renderTexture(), nullptr);
    EXPECT_NE(a.capture->renderTexture()->gpuHandle(), b.capture->renderTexture()->gpuHandle());
    for (auto& v : device->views()) {
        ASSERT_EQ(v.items.size(), 1u) << v.cameraName;
        // Both render cameras have the same name, so the target is what tells whose view this is.
        const bool first = v.target == a.capture->renderTexture()->gpuHandle();
        EXPECT_EQ(v.items[0].renderer, (first ? a : b).region->GetComponent<MeshRenderer>());
    }
    EXPECT_EQ(Views("RenderCamera"), 2);
    Step();
    EXPECT_EQ(a.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), a.capture->renderTexture());
    EXPECT_EQ(b.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), b.capture->renderTexture());
}

// The page goes out, comes back, goes out again and comes back after the stop. Many frames pass at
// each place, so an event raised per check instead of per change would push the counters past one.
TEST_F(RegionCaptureTest, OutOfBoundsEventsAreRaisedOncePerTransitionWhileRendering) {
    ColoringRig& rig = Rig();
    rig.capture->checkOutOfBounds = true;
    int out = 0, in = 0;
    rig.capture->onOutOfBounds.AddListener([&] { ++out; });
    rig.capture->onReturnInBounds.AddListener([&] { ++in; });
    Step(2);
    Transform* page = rig.page->transform();
    const Vec3 home = page->position();
    page->set_position(home + Vec3(0.3f, 0, 0));  // well to the right of the view
    Step(30);
    EXPECT_EQ(out, 0) << "only while rendering";
    // The page is already outside when rendering begins, and that still counts as one transition
    // out.
    rig.capture->BeginRenderingToTexture();
    Step(60);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(in, 0);
    page->set_position(home);
    Step(60);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(in, 1);
    // Upwards this time, so the vertical limit is covered as well as the horizontal one.
    page->set_position(home + Vec3(0, 0.3f, 0));
    Step(60);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(in, 1);
    // Stopped while outside: the return that follows is not reported, and the count of returns
    // stays at one.
    rig.capture->StopRenderingToTexture();
    page->set_position(home);
    Step(60);
    EXPECT_EQ(in, 1) << "stopped: no events";
}

class RegionCaptureWide : public RegionCaptureTest {
protected:
    // 16:9, so that the default 4:3 camera image cannot fill the width.
    RegionCaptureWide() : RegionCaptureTest(1280, 720) {}
};

// The image is 4/3 wide against 16/9 for the screen, so it spans 0.75 of the view and kx is 1 /
// 0.75 = 4/3. The image's left edge at viewport 0.125 then maps to (0.125 - 0.5) * 4/3 + 0.5 = 0,
// as it should.
TEST_F(RegionCaptureWide, ASingleCaptureMapsTheViewByWhereTheBackgroundPlaneLies) {
    // A 4:3 camera image on a 16:9 screen covers the middle three quarters of its width.
    ColoringRig& rig = Rig();
    // Set before the first frame, so the background plane is laid out for this image from the
    // start.
    rig.frame = ColoringRig::PlainFrame(640, 480);
    Step(2);
    rig.capture->RenderSingleFrame();
    EXPECT_NEAR(rig.capture->kx(), 4.0f / 3.0f, 1e-3);
    EXPECT_NEAR(rig.capture->ky(), 1.0f, 1e-3);
    const Mat4 toWorld = rig.region->transform()->localToWorldMatrix();
    const Vec3 vp =
        rig.arCamera->WorldToViewportPoint(Vec3(toWorld * Vec4(rig.capture->regionMesh()->vertices()[0], 1)));
    // No frame has run since RenderSingleFrame, so the call itself must find the factors and
    // rewrite the coordinates before it renders.
    EXPECT_NEAR(rig.capture->uvs()[0].x, (vp.x - 0.5f) * 4 / 3 + 0.5f, 1e-4)
        << "the capture uses them already";
}

TEST_F(RegionCaptureTest, ABackgroundPlaneThatDoesNotCoverTheViewKeepsTheLastFactors) {
    ColoringRig& rig = Rig();
    Step(2);
    // Gives the capture valid factors first, so there is something to keep when the next planes
    // are unusable.
    rig.capture->FindBackgroundPlaneBounds(rig.background->backgroundPlane());
    const float kx = rig.capture->kx(), ky = rig.capture->ky();
    SceneObject* empty = SceneObject::Create("EmptyPlane");
    // A mesh without vertices has no extent to divide the view by.
    empty->AddComponent<MeshFilter>()->sharedMesh = std::make_shared<Mesh>("no vertices");
    // Repeated because the search may run many times on the same plane and must log the problem
    // once. The null plane after it must leave the factors alone too and adds no second line of
    // this kind.
    for (int i = 0; i < 3; ++i) rig.capture->FindBackgroundPlaneBounds(empty);
    rig.capture->FindBackgroundPlaneBounds(nullptr);
    EXPECT_EQ(rig.capture->kx(), kx) << "not mirrored to -1";
    EXPECT_EQ(rig.capture->ky(), ky);
    EXPECT_EQ(
        log.Count("RegionCapture on Region: the background plane EmptyPlane does not cover the view; the "
                  "texture coordinates keep their last scale"),
        1)
        << "once, not on every tick";
}

// The material holds a direct reference to the camera texture, so when the background replaces its
// texture the capture has to fetch the new one or it would keep drawing the old image.
TEST_F(RegionCaptureTest, RegainingFocusTakesTheCameraTexturesAnew) {
    ColoringRig& rig = Rig();
    Step(2);
    Texture* before = rig.background->cameraTexture();
    EXPECT_EQ(rig.capture->regionCaptureMaterial()->GetTexture("_MainTex"), before);
    engine->SetApplicationFocus(false);
    rig.frame = ColoringRig::PlainFrame(80, 60);  // the camera comes back at another size
    Step();
    // Makes sure the texture was really replaced; if it were still the same one, the next check
    // would pass without proving anything.
    ASSERT_NE(rig.background->cameraTexture(), before);
    engine->SetApplicationFocus(true);
    // Checked with no frame in between: the focus event itself refreshes the material.
    EXPECT_EQ(rig.capture->regionCaptureMaterial()->GetTexture("_MainTex"), rig.background->cameraTexture());
    EXPECT_EQ(rig.region->GetComponent<MeshRenderer>()->sharedMaterial(),
              rig.capture->regionCaptureMaterial());
    rig.capture->RenderSingleFrame();
    const ViewDraw& view = device->views().back();
    ASSERT_EQ(view.items.size(), 1u);
    EXPECT_EQ(view.items[0].material->GetTexture("_MainTex"), rig.background->cameraTexture())
        << "a capture afterwards shows the live image";
}

// One way to spoil a rig and the log line that must explain it.
struct BadCase {
    const char* name;
    // Gets the fixture's feed flag as well as the rig, because a missing camera image is not a
    // property of the rig.
    std::function<void(ColoringRig&, bool& feed)> spoil;
    std::string line;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RegionCaptureBadInput : public RegionCaptureTest, public ::testing::WithParamInterface<BadCase> {};

// The rig is spoiled after it is built but before the first frame, so the capture meets the
// problem while initialising. Both ways to start a capture are tried, and neither may leave a
// render target, a running state or a texture on the model.
TEST_P(RegionCaptureBadInput, SaysWhatIsWrongAndLeavesNoTextureBehind) {
    ColoringRig& rig = Rig();
    GetParam().spoil(rig, feed);
    Step(3);
    rig.capture->RenderSingleFrame();
    rig.capture->BeginRenderingToTexture();
    Step(3);
    EXPECT_TRUE(log.Contains(GetParam().line)) << GetParam().line;
    EXPECT_EQ(rig.capture->renderTexture(), nullptr);
    EXPECT_EQ(device->LiveCount(NullRenderDevice::Kind::RenderTarget), 0);
    EXPECT_FALSE(rig.capture->isRenderingTexture());
    EXPECT_EQ(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), nullptr);
}

// Both render camera parent cases expect the same line: no parent, and a parent without a layer of
// its own, leave the camera nothing to single out. In the zero scale case the y side is the longer
// one and gets 512, while x gets 0 / 0.012 of it, hence 0x512.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegionCaptureBadInput,
    ::testing::Values(
        BadCase{"RegionWithoutMesh",
                [](ColoringRig& r, bool&) { r.region->GetComponent<MeshFilter>()->sharedMesh = nullptr; },
                "RegionCapture on Region: the region object has no mesh; the coloring cannot be captured"},
        BadCase{"RenderCameraWithoutParent",
                [](ColoringRig& r, bool&) { r.renderCamera->transform()->SetParent(nullptr); },
                "RegionCapture on Region: the render camera RenderCamera has no parent object with a layer "
                "of its own "
                "to render"},
        BadCase{"RenderCameraParentOnDefaultLayer",
                [](ColoringRig& r, bool&) {
                    // The holder sits under the region but is given no layer, so the camera does
                    // have a parent and only the layer is wrong.
                    SceneObject* holder = SceneObject::Create("Holder", r.region->transform());
                    r.renderCamera->transform()->SetParent(holder->transform());
                },
                "RegionCapture on Region: the render camera RenderCamera has no parent object with a layer "
                "of its own "
                "to render"},
        BadCase{
            "RegionOnDefaultLayer", [](ColoringRig& r, bool&) { r.region->set_layer(0); },
            "RegionCapture on Region: the region object is on the Default layer, which the AR camera draws "
            "everything on; give it a layer of its own"},
        BadCase{"BeforeTheCameraImage", [](ColoringRig&, bool& feed) { feed = false; },
                "RegionCapture on Region: no capture before the camera image has arrived"},
        BadCase{"ZeroScaleRenderCamera",
                [](ColoringRig& r, bool&) { r.renderCamera->transform()->set_localScale(Vec3(0, 1, 1)); },
                "RegionCapture on Region: the render camera's scale (0.000000, 0.012000) and a resolution of "
                "512 give "
                "a capture of 0x512 pixels"}),
    [](const auto& info) { return std::string(info.param.name); });

// Disabling cuts the capture short before the frame that would have finished it. If the running
// state survived, the next RenderSingleFrame would be ignored like the second call in the single
// frame test.
TEST_F(RegionCaptureTest, ARegionDisabledDuringItsCaptureCanCaptureAgainLater) {
    ColoringRig& rig = Rig();
    Step(2);
    rig.capture->RenderSingleFrame();
    rig.capture->set_enabled(false);
    EXPECT_FALSE(rig.capture->isRenderingTexture());
    rig.capture->set_enabled(true);
    rig.capture->RenderSingleFrame();
    EXPECT_TRUE(rig.capture->isRenderingTexture());
    Step();
    EXPECT_EQ(rig.modelRenderer->sharedMaterial()->GetTexture("_MainTex"), rig.capture->renderTexture());
}

// Rendering is still on when the region goes, with no stop before it, so destruction alone has to
// release the target.
TEST_F(RegionCaptureTest, DestroyingTheRegionReleasesItsCapture) {
    ColoringRig& rig = Rig();
    Step(2);
    rig.capture->BeginRenderingToTexture();
    EXPECT_EQ(device->LiveCount(NullRenderDevice::Kind::RenderTarget), 1);
    engine->DestroyImmediate(rig.region);
    EXPECT_EQ(device->LiveCount(NullRenderDevice::Kind::RenderTarget), 0);
    // One more frame shows that nothing left in the scene still reaches for the destroyed region.
    Step();
}

}  // namespace
