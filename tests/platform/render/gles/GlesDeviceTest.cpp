/*
 * Renders small scenes through the OpenGL ES device and checks the pixels and counters that come
 * back. A test places cameras, quads and materials, lets Step draw a frame and return its image,
 * then samples pixels whose colour follows from the scene; image rows count from the bottom. Where
 * a position matters, it comes from the camera's own WorldToScreenPoint, so the drawing is held
 * against the same math that scripts use. The device's counters add up over frames, so the cost of
 * one frame is the difference between two readings. Textures and meshes made as locals are
 * referenced by pointer and have to outlive the last Step that draws them.
 */
#include <gtest/gtest.h>

#include "GlesFixture.h"
#include "platform/core/Log.h"
#include "platform/render/Light.h"
#include "platform/render/RenderPipelineManager.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"

namespace arbook {
namespace {

using test::Frame;
using test::GlesFixture;
using test::Near;
using test::Rgba;

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class GlesDeviceTest : public GlesFixture {};

// The quad is off centre and twice as wide as high, spanning x 0.5 to 2.5 and y -1.5 to -0.5, so a
// flipped or swapped axis would move it onto pixels expected to be black.
TEST_F(GlesDeviceTest, ColouredQuadCoversThePixelsTheCameraMathGives) {
    Camera* cam = MakeCamera("Main Camera");
    MakeQuad("red", MakeMaterial("Unlit/Color", Colors::red), Vec3(1.5f, -1, 0), Vec3(2, 1, 1));
    const Frame f = Step();
    // Where the camera puts the quad's corners, in pixels.
    const Vec3 lo = cam->WorldToScreenPoint(Vec3(0.5f, -1.5f, 0)), hi = cam->WorldToScreenPoint(Vec3(2.5f, -0.5f, 0));
    // Keeps the check below from passing on nothing: the quad must be more than 4 pixels wide,
    // which leaves inside columns after the one-pixel margins are taken off.
    ASSERT_LT(lo.x + 2, hi.x - 2);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // A pixel is judged by its centre, half a pixel in from its lower left corner.
            const float px = x + 0.5f, py = y + 0.5f;
            const bool inside = px > lo.x + 1 && px < hi.x - 1 && py > lo.y + 1 && py < hi.y - 1;
            // Pixels within one pixel of an edge are neither inside nor outside and go unchecked,
            // since rounding may colour them either way.
            const bool outside = px < lo.x - 1 || px > hi.x + 1 || py < lo.y - 1 || py > hi.y + 1;
            if (inside) {
                ASSERT_TRUE(Near(f.At(x, y), kRed)) << x << "," << y;
            }
            if (outside) {
                ASSERT_TRUE(Near(f.At(x, y), kBlack)) << x << "," << y;
            }
        }
}

TEST_F(GlesDeviceTest, TexturedQuadShowsTheBottomLeftTexelAtTheBottomLeft) {
    MakeCamera("Main Camera");
    Texture2D tex(2, 2, TextureFormat::RGBA32, false, "quadrants");
    // Point filtering gives each sample the colour of a single texel; blending between texels
    // would make the exact colours depend on the distance to their borders.
    tex.filterMode = FilterMode::Point;
    tex.SetPixel(0, 0, Colors::red);
    tex.SetPixel(1, 0, Colors::green);
    tex.SetPixel(0, 1, Colors::blue);
    tex.SetPixel(1, 1, Colors::white);
    tex.Apply();
    Material* m = MakeMaterial("Unlit/Texture");
    m->set_mainTexture(&tex);
    MakeQuad("tex", m, Vec3(0), Vec3(12));  // fills the view
    const Frame f = Step();
    // The samples lie at 16 and 48 on each axis, well away from the texel borders that cross at
    // the centre, 32.
    EXPECT_TRUE(Near(f.At(16, 16), kRed));
    EXPECT_TRUE(Near(f.At(48, 16), kGreen));
    EXPECT_TRUE(Near(f.At(16, 48), kBlue));
    EXPECT_TRUE(Near(f.At(48, 48), {255, 255, 255, 255}));
}

TEST_F(GlesDeviceTest, TextureScaleAndOffsetReachTheShader) {
    MakeCamera("Main Camera");
    Texture2D tex(2, 1, TextureFormat::RGBA32, false, "halves");
    tex.filterMode = FilterMode::Point;
    tex.wrapMode = TextureWrapMode::Clamp;
    tex.SetPixel(0, 0, Colors::red);
    tex.SetPixel(1, 0, Colors::blue);
    tex.Apply();
    Material* m = MakeMaterial("Unlit/Texture");
    m->set_mainTexture(&tex);
    // With the offset below, u becomes 0.5 * u + 0.5, so 0 to 1 maps to 0.5 to 1, the range of the
    // blue texel. Without the two settings the left sample would be red.
    m->set_mainTextureScale(Vec2(0.5f, 1));
    m->set_mainTextureOffset(Vec2(0.5f, 0));  // only the right texel
    MakeQuad("tex", m, Vec3(0), Vec3(12));
    const Frame f = Step();
    EXPECT_TRUE(Near(f.At(8, 32), kBlue));
    EXPECT_TRUE(Near(f.At(56, 32), kBlue));
}

TEST_F(GlesDeviceTest, OrthographicCameraRendersOneLayerIntoATextureShownOnAnotherQuad) {
    constexpr int kCaptureLayer = 8;
    Camera* main = MakeCamera("Main Camera");
    // Drops the capture layer only; the capture camera below gets the exact complement, so no
    // object is drawn by both cameras.
    main->cullingMask = ~(1 << kCaptureLayer);
    // The captured object sits in front of the main camera too, but on the capture layer only.
    auto* captured = MakeQuad("captured", MakeMaterial("Unlit/Color", Colors::green), Vec3(0, 0, 20), Vec3(50));
    captured->set_layer(kCaptureLayer);

    RenderTexture rt(32, 32, 0, RenderTextureFormat::Default, "capture");
    Camera* capture = MakeCamera("Capture Camera", Vec3(0, 0, 10), Colors::blue);
    capture->orthographic = true;
    // This is half the height of the view: 8 units fall on 32 pixels, so the 4-unit green quad
    // covers about pixels 8 to 24. That puts (16, 16) on it and (1, 1) on the clear colour.
    capture->orthographicSize = 4;
    capture->cullingMask = 1 << kCaptureLayer;
    // The lower depth makes this camera draw first, so the texture already holds this frame's
    // picture when the main camera samples it.
    capture->depth = -1;
    capture->targetTexture = &rt;
    // The green quad covers the capture's centre only: the capture's edges keep the blue clear.
    captured->transform()->set_localScale(Vec3(4));

    Material* shown = MakeMaterial("Unlit/Texture");
    shown->set_mainTexture(&rt);
    MakeQuad("screen", shown, Vec3(0), Vec3(4));
    const Frame f = Step();

    const Frame capt = Grab(rt.gpuHandle(), 32, 32);
    EXPECT_TRUE(Near(capt.At(16, 16), kGreen));
    EXPECT_TRUE(Near(capt.At(1, 1), kBlue));
    // The screen quad shows the capture; outside it the main camera's black shows, not the
    // green quad the main camera must not draw.
    EXPECT_TRUE(Near(f.At(32, 32), kGreen));
    EXPECT_TRUE(Near(f.At(4, 4), kBlack));
    EXPECT_TRUE(Near(f.At(60, 60), kBlack));
}

TEST_F(GlesDeviceTest, TwoEyeRigDrawsSideBySideViewportsEachClearingOnlyItsOwn) {
    Camera* left = MakeCamera("Left Eye", Vec3(-0.5f, 0, -10), Colors::red);
    left->rect = Rect{0, 0, 0.5f, 1};
    Camera* right = MakeCamera("Right Eye", Vec3(0.5f, 0, -10), Colors::blue);
    right->rect = Rect{0.5f, 0, 0.5f, 1};
    // Orders the right eye after the left, so a clear that ignored the viewport would wipe the
    // left half.
    right->depth = 1;
    MakeQuad("between", MakeMaterial("Unlit/Color", Colors::green), Vec3(0), Vec3(1));
    const Frame f = Step();
    // The right eye cleared after the left one without touching the left half.
    EXPECT_TRUE(Near(f.At(2, 32), kRed));
    EXPECT_TRUE(Near(f.At(61, 32), kBlue));
    // Each eye sees the quad where its own camera math puts it (shifted by the eye offset).
    for (Camera* eye : {left, right}) {
        const Vec3 p = eye->WorldToScreenPoint(Vec3(0));
        EXPECT_TRUE(Near(f.At(static_cast<int>(p.x), static_cast<int>(p.y)), kGreen)) << eye->sceneObject()->name();
    }
    // Screen points include the viewport's offset: each eye's answer falls in its own half of the
    // image, so the samples above really looked at two separate pictures.
    EXPECT_LT(left->WorldToScreenPoint(Vec3(0)).x, 32);
    EXPECT_GT(right->WorldToScreenPoint(Vec3(0)).x, 32);
}

TEST_F(GlesDeviceTest, CullingMaskHidesALayer) {
    Camera* cam = MakeCamera("Main Camera");
    auto* hidden = MakeQuad("hidden", MakeMaterial("Unlit/Color", Colors::red), Vec3(0), Vec3(4));
    hidden->set_layer(5);
    // Shows that the quad is visible under the starting mask, so the black in the next frame can
    // only come from the mask change.
    EXPECT_TRUE(Near(Step().At(32, 32), kRed));
    cam->cullingMask = ~(1 << 5);
    EXPECT_TRUE(Near(Step().At(32, 32), kBlack));
}

struct ClearCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* label;
    CameraClearFlags flags;
    Rgba expected;  // at the centre, after a first camera cleared to red and drew nothing
};

class GlesClearFlags : public GlesFixture, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(GlesClearFlags, SecondCameraClearsAsItsFlagsSay) {
    // A mask of 0 draws no objects, so whatever colour is at the centre was left by one of the two
    // clears.
    MakeCamera("First", Vec3(0, 0, -10), Colors::red)->cullingMask = 0;
    Camera* second = MakeCamera("Second", Vec3(0, 0, -10), Colors::blue);
    second->depth = 1;
    second->cullingMask = 0;
    second->clearFlags = GetParam().flags;
    EXPECT_TRUE(Near(Step().At(32, 32), GetParam().expected));
}

// Skybox expects the background colour, as the test sets up no sky. Depth and Nothing both leave
// colour alone, so the first camera's red remains for either.
INSTANTIATE_TEST_SUITE_P(Flags, GlesClearFlags,
                         ::testing::Values(ClearCase{"SolidColor", CameraClearFlags::SolidColor, kBlue},
                                           ClearCase{"Skybox", CameraClearFlags::Skybox, kBlue},
                                           ClearCase{"Depth", CameraClearFlags::Depth, kRed},
                                           ClearCase{"Nothing", CameraClearFlags::Nothing, kRed}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(GlesDeviceTest, TransparentSurfacesBlendBackToFront) {
    MakeCamera("Main Camera", Vec3(0, 0, -10), Colors::black);
    Material* nearRed = MakeMaterial("Unlit/Transparent Color", Color(1, 0, 0, 0.5f));
    Material* farBlue = MakeMaterial("Unlit/Transparent Color", Color(0, 0, 1, 0.5f));
    // Made near first, so only the sort puts the far one first.
    MakeQuad("near", nearRed, Vec3(0, 0, -2), Vec3(3));
    // In creation order the centre would come out as (0.25, 0, 0.5) instead, because the surface
    // blended last keeps the larger share.
    MakeQuad("far", farBlue, Vec3(0, 0, 2), Vec3(8));
    const Frame f = Step();
    // far over black: (0, 0, 0.5); near over that: (0.5, 0, 0.25).
    EXPECT_TRUE(Near(f.At(32, 32), {128, 0, 64, 255}, 4));
    // Left of the small near quad only the far one covers the black: 0.5 * 255 is about 128.
    EXPECT_TRUE(Near(f.At(16, 32), {0, 0, 128, 255}, 4));
}

TEST_F(GlesDeviceTest, OpaqueDepthHidesWhatIsBehindWhateverTheDrawOrder) {
    MakeCamera("Main Camera");
    MakeQuad("near", MakeMaterial("Unlit/Color", Colors::green), Vec3(0, 0, -1), Vec3(2));
    // Made second and larger, so without a depth test a draw in creation order would paint the
    // centre red.
    MakeQuad("far", MakeMaterial("Unlit/Color", Colors::red), Vec3(0, 0, 3), Vec3(8));
    EXPECT_TRUE(Near(Step().At(32, 32), kGreen));
}

TEST_F(GlesDeviceTest, LitSurfacesAddLightLinearlyByTheCosineLawAndTheAmbient) {
    Camera* cam = MakeCamera("Main Camera");
    auto* sun = SceneObject::Create(*scene, "sun")->AddComponent<Light>();  // shines along +Z, onto the quads
    (void)sun;
    // Sky and ground are set alike so that the ambient does not depend on where a normal points.
    // The colour is squared into linear light: 0.5 becomes 0.25.
    RenderSettings::set_ambientSkyColor(Color(0.5f, 0.5f, 0.5f, 1));
    RenderSettings::set_ambientGroundColor(Color(0.5f, 0.5f, 0.5f, 1));
    Material* lit = MakeMaterial("Standard", Colors::white);
    lit->SetFloat("_Glossiness", 0);  // rough: the specular part stays under 1%
    MakeQuad("facing", lit, Vec3(-2, 0, 0), Vec3(2));
    auto* turned = MakeQuad("turned", lit, Vec3(2, 0, 0), Vec3(2));
    turned->transform()->set_eulerAngles(Vec3(0, 60, 0));  // normal 60 degrees off the light
    Frame f = Step();
    const Vec3 a = cam->WorldToScreenPoint(Vec3(-2, 0, 0)), b = cam->WorldToScreenPoint(Vec3(2, 0, 0));
    // Linear light: facing, 1 + ambient 0.5^2 saturates; at 60 degrees, 0.5 + 0.25 (+0.01
    // specular) = 0.757, shown as its square root, 0.870.
    EXPECT_TRUE(Near(f.At(int(a.x), int(a.y)), {255, 255, 255, 255}));
    // 0.870 * 255 is about 222. Adding the light without converting to linear and back would give
    // a clearly different grey.
    EXPECT_TRUE(Near(f.At(int(b.x), int(b.y)), {222, 222, 222, 255}, 4));
    // Without the ambient, the turned quad shows the cosine alone: sqrt(0.503) = 0.709.
    RenderSettings::set_ambientSkyColor(Colors::black);
    RenderSettings::set_ambientGroundColor(Colors::black);
    f = Step();
    // 0.709 * 255 is about 181.
    EXPECT_TRUE(Near(f.At(int(b.x), int(b.y)), {181, 181, 181, 255}, 4));
    // These settings are static and outlive the scene, so they are put back for whatever runs
    // next.
    RenderSettings::Reset();
}

TEST_F(GlesDeviceTest, DrawsSharingAShaderAndAMaterialChangeNoStateBetweenThem) {
    MakeCamera("Main Camera");
    Texture2D tex(2, 2, TextureFormat::RGBA32, false, "tex");
    tex.Apply();
    Material* shared = MakeMaterial("Standard", Colors::green);
    shared->SetTexture("_MainTex", &tex);
    MakeQuad("first", shared, Vec3(-2, 0, 0));
    // The first frame is kept out of the measurement because it also sends the new mesh and
    // texture; the second shows the steady cost.
    Step();
    const int oneChanges = device->stateChanges(), oneBinds = device->materialBinds();
    Step();
    const int perFrameOne = device->stateChanges() - oneChanges,
              bindsOne = device->materialBinds() - oneBinds;
    MakeQuad("second", shared, Vec3(0, 0, 0));
    MakeQuad("third", shared, Vec3(2, 0, 0));
    // Again one frame to settle, now with three quads, before the readings are taken.
    Step();
    const int before = device->stateChanges(), binds = device->materialBinds();
    Step();
    // Three quads sharing a mesh shape, shader and material must cost as many state changes as one
    // did, so the count may not grow with the number of draws.
    EXPECT_EQ(device->stateChanges() - before, perFrameOne);
    EXPECT_EQ(device->materialBinds() - binds, bindsOne);
    // Rules out a counter that never moves, for which the equality above would hold as 0 == 0.
    EXPECT_GT(perFrameOne, 0);
    // A second material between them does change state.
    MakeQuad("other", MakeMaterial("Standard", Colors::red), Vec3(0, 2, 0));
    Step();
    const int withOther = device->stateChanges();
    Step();
    EXPECT_GT(device->stateChanges() - withOther, perFrameOne);
}

// The camera image as the tracker's background shows it: a quad far in front of the camera,
// scaled to cover the view. Copied when it lands texel for pixel, drawn otherwise; the same
// picture either way.
TEST_F(GlesDeviceTest, CameraImagesAreCopiedOnlyWhereTheCopyIsTheSamePicture) {
    // One camera image and whether the device is expected to copy it instead of drawing it.
    struct Case {
        const char* label;
        int width, height;
        uint8_t alpha;
        bool copied;
    };
    // The last two rows each change one thing in the first, the width or the alpha, and either
    // change alone must rule the copy out.
    const Case cases[] = {{"texel for pixel", kSize, kSize, 255, true},
                          {"another size", kSize / 2, kSize, 255, false},
                          {"see-through texels", kSize, kSize, 128, false}};
    Camera* cam = MakeCamera("Main Camera", Vec3(0), Color(1, 0, 0, 1));
    cam->fieldOfView = 60;
    Material* bg = MakeMaterial("Camera/Background");
    // The height a 60 degree view spans at distance d: 2 * 10 * tan(30°), about 11.55, so the quad
    // fills the view exactly.
    const float d = 10, h = 2 * d * std::tan(glm::radians(30.0f));
    auto* plane = MakeQuad("background", bg, Vec3(0, 0, d), Vec3(h, h, 1));
    plane->transform()->SetParent(cam->transform(), false);
    MakeQuad("in front", MakeMaterial("Unlit/Color", Colors::green), Vec3(0, 0, 3), Vec3(0.5f));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Texture2D image(c.width, c.height, TextureFormat::RGBA32, false, "camera");
        std::vector<Color32> px(size_t(c.width) * c.height);
        // The casts wrap at 256. Red steps by 7 from one texel to the next along a row, so a
        // picture shifted sideways by a single texel would not compare equal.
        for (size_t i = 0; i < px.size(); ++i) px[i] = Color32{uint8_t(i * 7), uint8_t(i / 3), 90, c.alpha};
        image.SetPixels32(px);
        image.Apply(false);
        bg->set_mainTexture(&image);
        // The drawn frame is the reference; the same scene is then rendered with copying allowed.
        device->set_copyCameraImages(false);
        const Frame drawn = Step();
        device->set_copyCameraImages(true);
        const int before = device->blits();
        const Frame copied = Step();
        // Without this count the picture check alone would also pass if the device never copied.
        EXPECT_EQ(device->blits() - before, c.copied ? 1 : 0);
        // Compared byte for byte, without the tolerance that Near allows.
        EXPECT_EQ(copied.rgba, drawn.rgba);
        EXPECT_TRUE(Near(copied.At(32, 32), kGreen));  // what stands in front is drawn over it
    }
}

TEST_F(GlesDeviceTest, UnchangedDataIsNotUploadedAgainAndChangedDataIs) {
    MakeCamera("Main Camera");
    Mesh mesh("own quad");
    mesh.set_vertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}});
    mesh.set_uv({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // Seen from the -Z side, both triangles run clockwise: (-1, -1), (1, 1), (1, -1) for the
    // first. Reversing the order would turn the face away.
    mesh.set_triangles({0, 3, 1, 3, 0, 2});
    Texture2D tex(4, 4, TextureFormat::RGBA32, false, "solid");
    std::vector<Color> red(16, Colors::red);
    tex.SetPixels(red);
    tex.Apply();
    Material* m = MakeMaterial("Unlit/Texture");
    m->set_mainTexture(&tex);
    auto* o = SceneObject::Create(*scene, "own");
    o->AddComponent<MeshFilter>()->sharedMesh = &mesh;
    o->AddComponent<MeshRenderer>()->set_sharedMaterial(m);
    // Three frames against an upload count of 1 show that drawing alone does not send the data
    // again.
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Mesh), 1);
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Texture), 1);

    std::vector<Color> blue(16, Colors::blue);
    tex.SetPixels(blue);
    EXPECT_TRUE(Near(Step().At(32, 32), kRed));  // pixels reach the device only on Apply
    tex.Apply();
    // A mesh needs no Apply: setting its vertices is enough for the next frame to send it, so both
    // counters go from 1 to 2 in one Step.
    mesh.set_vertices({{-2, -2, 0}, {2, -2, 0}, {-2, 2, 0}, {2, 2, 0}});
    const Frame f = Step();
    EXPECT_TRUE(Near(f.At(32, 32), kBlue));
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Mesh), 2);
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Texture), 2);
}

TEST_F(GlesDeviceTest, ReleasedObjectsLeaveNoLiveGpuObjects) {
    // Meshes are counted relative to those already live at this point, while textures and render
    // targets are expected to go back to zero.
    const int meshesBefore = device->LiveCount(GlesDevice::Kind::Mesh);
    {
        MakeCamera("Main Camera");
        Mesh mesh("temporary");
        mesh.set_vertices({{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}});
        mesh.set_triangles({0, 2, 1});
        Texture2D tex(2, 2, TextureFormat::RGBA32, true, "temporary");
        tex.Apply();
        RenderTexture rt(16, 16, 24, RenderTextureFormat::Default, "temporary");
        // No camera uses this texture, so its target exists only because of this call.
        ASSERT_TRUE(rt.Create());
        Material* m = MakeMaterial("Unlit/Texture");
        m->set_mainTexture(&tex);
        auto* o = SceneObject::Create(*scene, "temp");
        o->AddComponent<MeshFilter>()->sharedMesh = &mesh;
        o->AddComponent<MeshRenderer>()->set_sharedMaterial(m);
        Step();
        EXPECT_EQ(device->LiveCount(GlesDevice::Kind::Mesh), meshesBefore + 1);
        EXPECT_EQ(device->LiveCount(GlesDevice::Kind::Texture), 1);
        EXPECT_EQ(device->LiveCount(GlesDevice::Kind::RenderTarget), 1);
        // The object holds a pointer to the mesh, so it leaves the scene before the locals it
        // refers to are destroyed at the end of the block.
        DestroyImmediate(o);
    }
    // By now the destructors of the mesh, the texture and the render texture have run, and each
    // must have given back its GPU object.
    EXPECT_EQ(device->LiveCount(GlesDevice::Kind::Mesh), meshesBefore);
    EXPECT_EQ(device->LiveCount(GlesDevice::Kind::Texture), 0);
    EXPECT_EQ(device->LiveCount(GlesDevice::Kind::RenderTarget), 0);
}

TEST_F(GlesDeviceTest, TextureCoordinatesSetAtBeginCameraRenderingShowInThatFrame) {
    // What the coloring capture does: as the camera begins, the mesh's coordinates are pointed
    // at a part of the image, and the mesh-texture shader samples exactly there.
    Camera* cam = MakeCamera("Main Camera");
    Texture2D image(2, 1, TextureFormat::RGBA32, false, "camera image");
    image.filterMode = FilterMode::Point;
    image.SetPixel(0, 0, Colors::red);
    image.SetPixel(1, 0, Colors::green);
    image.Apply();
    Material* m = MakeMaterial("Unlit/Mesh Texture");
    m->set_mainTexture(&image);
    auto* region = MakeQuad("region", m, Vec3(0), Vec3(4));
    Mesh* mesh = region->GetComponent<MeshFilter>()->mesh();
    // The callback captures this by reference, so changing it between frames moves the sampled
    // point. 0.25 and 0.75 are the centres of the two texels.
    float u = 0.25f;
    const int id = RenderPipelineManager::AddBeginCameraRendering([&](ScriptableRenderContext&, Camera& c) {
        // The callback is called for whichever camera begins, hence the check. All four vertices
        // get the same coordinate, so the whole quad shows one texel.
        if (&c == cam) mesh->set_uv(std::vector<Vec2>(4, Vec2(u, 0.5f)));
    });
    EXPECT_TRUE(Near(Step().At(32, 32), kRed));
    u = 0.75f;
    // Green must show in the very next frame. If the mesh were sent to the device before the
    // callback ran, this frame would still show the red of the previous coordinates.
    EXPECT_TRUE(Near(Step().At(32, 32), kGreen));
    // The callback refers to locals of this test, so it has to be removed before they go out of
    // scope; a later render would otherwise call it with dangling references.
    RenderPipelineManager::RemoveBeginCameraRendering(id);
}

TEST_F(GlesDeviceTest, ReadPixelsOutsideTheTargetIsRefused) {
    RenderTexture rt(8, 8, 0, RenderTextureFormat::Default, "small");
    ASSERT_TRUE(rt.Create());
    std::vector<uint8_t> px;
    EXPECT_TRUE(device->ReadPixels(rt.gpuHandle(), 8, 8, {0, 0, 8, 8}, px));
    // The call sizes the empty vector itself, at four bytes per pixel: 256 in all.
    EXPECT_EQ(px.size(), 8u * 8u * 4u);
    // The rectangle starts inside the target but ends at 4 + 8 = 12, past its 8 pixels.
    EXPECT_FALSE(device->ReadPixels(rt.gpuHandle(), 8, 8, {4, 4, 8, 8}, px));
    // The rectangle would fit here; the read fails because the handle names no target.
    EXPECT_FALSE(device->ReadPixels(9999, 8, 8, {0, 0, 1, 1}, px));
}

TEST_F(GlesDeviceTest, ErrorShaderDrawsMagentaAndUnknownProgramsFallBackWithAWarning) {
    Camera* cam = MakeCamera("Main Camera");
    LogCapture log;
    // This shader name is never registered, so the material ends up with the error shader, which
    // draws magenta.
    MakeQuad("error", MakeMaterial("No/Such Shader"), Vec3(-2, 0, 0), Vec3(2));
    // Registering declares the shader's properties but gives the device no program for it. It is
    // therefore drawn by a fallback that still reads _Color, hence the green below.
    Shader::Register({"Test/Declared Only", {{"_Color", ShaderPropertyType::Color, Vec4(1), ""}}});
    MakeQuad("fallback", MakeMaterial("Test/Declared Only", Colors::green), Vec3(2, 0, 0), Vec3(2));
    const Frame f = Step();
    const Vec3 a = cam->WorldToScreenPoint(Vec3(-2, 0, 0)), b = cam->WorldToScreenPoint(Vec3(2, 0, 0));
    EXPECT_TRUE(Near(f.At(int(a.x), int(a.y)), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(f.At(int(b.x), int(b.y)), kGreen));
    // A second such shader, first drawn after the first one's warning, shows that the device
    // remembers warnings by shader and not with a single flag.
    Shader::Register({"Test/Declared Too", {{"_Color", ShaderPropertyType::Color, Vec4(1), ""}}});
    MakeQuad("fallback 2", MakeMaterial("Test/Declared Too", Colors::green), Vec3(0, 3, 0), Vec3(1));
    // After these two frames the first shader has been drawn in three frames and the second in
    // two, yet each warning must be in the log once.
    Step();
    Step();
    // Once per shader, not once per frame.
    EXPECT_EQ(log.Count("Shader \"Test/Declared Only\" has no OpenGL ES program; drawn with its main colour and texture"), 1);
    EXPECT_EQ(log.Count("Shader \"Test/Declared Too\" has no OpenGL ES program; drawn with its main colour and texture"), 1);
}

}  // namespace
}  // namespace arbook
