/*
 * Follows render textures, meshes and 2D textures through creation, use and release against a null
 * render device that records each object instead of drawing it. Tests act on the resource directly
 * or step the engine by one frame, then look the handle up in the device to compare sizes, upload
 * counts and live state. The textures are locals passed by pointer to cameras, materials and the
 * static active slot, so those pointers have to be dropped or go unused once a test's locals die.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

using namespace arbook;
using Kind = NullRenderDevice::Kind;

namespace {

class ResourceTest : public arbook::testing::RenderFixture {};

TEST_F(ResourceTest, RenderTextureTargetLivesFromCreateToRelease) {
    RenderTexture rt(512, 256, 24, RenderTextureFormat::ARGB32, "capture");
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_TRUE(rt.Create());
    EXPECT_TRUE(rt.Create());  // a second Create keeps the same target
    ASSERT_TRUE(rt.IsCreated());
    const auto* r = device->Find(rt.gpuHandle());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 512);
    EXPECT_EQ(r->height, 256);
    EXPECT_EQ(r->depthBits, 24);
    // Still one after two Create calls, so the second call allocated nothing.
    EXPECT_EQ(device->LiveCount(Kind::RenderTarget), 1);

    rt.Release();
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_EQ(device->LiveCount(Kind::RenderTarget), 0);
    EXPECT_EQ(device->ReleasedCount(Kind::RenderTarget), 1);
}

TEST_F(ResourceTest, SizeOfACreatedRenderTextureIsFixed) {
    LogCapture log;
    RenderTexture rt(64, 64);
    rt.Create();
    rt.set_width(128);
    EXPECT_EQ(rt.width(), 64);
    EXPECT_TRUE(log.Contains("Setting width of already created render texture is not supported!"));
    // Release lifts the size lock, so the same object accepts the new width afterwards.
    rt.Release();
    rt.set_width(128);
    EXPECT_EQ(rt.width(), 128);
}

TEST_F(ResourceTest, DestroyedOrFreedResourcesReleaseTheirTargets) {
    {
        // Leaving the block runs the destructor, which accounts for one of the two releases
        // counted at the end.
        RenderTexture scoped(16, 16, 0, RenderTextureFormat::Default, "scoped");
        scoped.Create();
    }
    RenderTexture destroyed(16, 16, 0, RenderTextureFormat::Default, "destroyed");
    destroyed.Create();
    RenderTexture::set_active(&destroyed);
    // Destroying the active texture also empties the active slot, which would otherwise keep
    // pointing at a dead target.
    destroyed.DestroyAsset();
    EXPECT_FALSE(destroyed.IsAlive());
    EXPECT_EQ(RenderTexture::active(), nullptr);
    EXPECT_FALSE(destroyed.Create());

    RenderTexture leaked(16, 16, 0, RenderTextureFormat::Default, "leaked");
    leaked.Create();
    // Only this texture is still in scope and undestroyed; the two releases are "scoped" and
    // "destroyed".
    EXPECT_EQ(device->Live(Kind::RenderTarget), std::vector<std::string>{"leaked"});
    EXPECT_EQ(device->ReleasedCount(Kind::RenderTarget), 2);
}

TEST_F(ResourceTest, CameraCreatesItsTargetAndReadPixelsSeesItsClear) {
    RenderTexture rt(8, 4, 16, RenderTextureFormat::ARGB32, "eye");
    Camera* cam = MakeCamera("cam");
    cam->targetTexture = &rt;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = Color(1, 0, 0, 1);
    // Nothing in the test calls Create: rendering the camera into the texture does it.
    engine.Step(1.0 / 60);
    ASSERT_TRUE(rt.IsCreated());
    EXPECT_EQ(device->views().back().target, rt.gpuHandle());
    EXPECT_EQ(device->views().back().viewport, (RectInt{0, 0, 8, 4}));

    Texture2D copy(8, 4);
    RenderTexture::set_active(&rt);
    // Copies a 4 by 2 block to (2, 1), filling x 2 to 5 and y 1 to 2. The checks take two opposite
    // corners of that block and the pixels just left and right of it.
    copy.ReadPixels(Rect{0, 0, 4, 2}, 2, 1);
    RenderTexture::set_active(nullptr);
    EXPECT_EQ(copy.GetPixel(2, 1), Color(1, 0, 0, 1));
    EXPECT_EQ(copy.GetPixel(5, 2), Color(1, 0, 0, 1));
    EXPECT_EQ(copy.GetPixel(1, 1), Colors::clear);
    EXPECT_EQ(copy.GetPixel(6, 1), Colors::clear);
    cam->targetTexture = nullptr;
}

TEST_F(ResourceTest, ReadPixelsOutsideTheTargetFailsWithAnError) {
    LogCapture log;
    RenderTexture rt(8, 8);
    RenderTexture::set_active(&rt);
    Texture2D copy(16, 16);
    // 4 + 8 = 12 passes the 8-pixel edge. The read is refused whole, not clipped: (0, 0) stays
    // clear although its source (4, 4) lies inside.
    copy.ReadPixels(Rect{4, 4, 8, 8}, 0, 0);
    RenderTexture::set_active(nullptr);
    EXPECT_TRUE(log.Contains("Trying to read pixel out of bounds"));
    EXPECT_EQ(copy.GetPixel(0, 0), Colors::clear);
}

TEST_F(ResourceTest, MeshesAndTexturesUploadOnlyWhenChanged) {
    Camera* cam = MakeCamera("cam");
    (void)cam;
    SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad);
    quad->transform()->set_position(Vec3(0, 0, 5));
    Texture2D tex(4, 4, TextureFormat::RGBA32, true, "paint");
    auto* renderer = quad->GetComponent<MeshRenderer>();
    renderer->material()->set_mainTexture(&tex);
    Mesh* own = quad->GetComponent<MeshFilter>()->mesh();

    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    // The handles are saved so that later checks can tell an update in place from a new object,
    // and can look the objects up after they are destroyed.
    const GpuHandle meshHandle = own->gpuHandle();
    const GpuHandle texHandle = tex.gpuHandle();
    ASSERT_NE(meshHandle, 0u);
    ASSERT_NE(texHandle, 0u);
    EXPECT_EQ(device->Find(meshHandle)->uploads, 1);
    EXPECT_EQ(device->Find(texHandle)->uploads, 1);

    own->set_uv(std::vector<Vec2>(4, Vec2(0.5f)));
    tex.SetPixel(0, 0, Colors::red);  // not sent before Apply
    engine.Step(1.0 / 60);
    EXPECT_EQ(device->Find(meshHandle)->uploads, 2);
    EXPECT_EQ(device->Find(texHandle)->uploads, 1);
    tex.Apply();
    engine.Step(1.0 / 60);
    EXPECT_EQ(own->gpuHandle(), meshHandle);
    EXPECT_EQ(device->Find(texHandle)->uploads, 2);

    engine.DestroyImmediate(quad);
    // The device keeps the record of a released object and only marks it as no longer live, so
    // Find still works here.
    EXPECT_FALSE(device->Find(meshHandle)->live);
    tex.DestroyAsset();
    EXPECT_FALSE(device->Find(texHandle)->live);
}

}  // namespace
