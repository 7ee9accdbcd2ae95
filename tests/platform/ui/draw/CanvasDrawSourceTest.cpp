/*
 * Draws canvases through a GLES device and reads the pixels back, checking colour, placement,
 * clipping, depth order, render targets and how often meshes are uploaded. The fixture attaches
 * CanvasDrawSource to the engine and makes one camera; a test then builds a canvas and elements
 * with MakeCanvas and MakeElement, calls Step to render a frame and samples the Frame it returns.
 * The expected numbers rest on a screen whose centre is (32, 32), with y counted upwards.
 */
#include "platform/ui/draw/CanvasDrawSource.h"

#include <gtest/gtest.h>

#include "platform/render/gles/GlesFixture.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace arbook {
namespace {

using test::Frame;
using test::Near;
using test::Rgba;

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

class CanvasDrawSourceTest : public test::GlesFixture {
protected:
    CanvasDrawSourceTest() {
        CanvasDrawSource::Attach(*engine);
        MakeCamera("Main Camera");
    }

    Canvas* MakeCanvas(RenderMode mode, Camera* camera = nullptr) {
        auto* o = SceneObject::Create(*scene, "Canvas");
        o->AddComponent<RectTransform>();
        auto* c = o->AddComponent<Canvas>();
        c->renderMode = mode;
        c->worldCamera = camera;
        // Matters in the screen-space camera mode, where the canvas stands 5 units in front of its
        // camera; it is set before UpdateLayout so that the layout takes it in.
        c->planeDistance = 5;
        c->UpdateLayout();
        return c;
    }

    // Leaves anchors and pivot at their defaults, which place the element's centre relative to the
    // canvas centre: on an overlay, a size of (24, 24) at (-16, 0) covers x 4..28 and y 20..44.
    template <class T>
    T* MakeElement(Canvas* canvas, Vec2 size, Vec2 position = Vec2(0)) {
        auto* o = SceneObject::Create(*scene, "element", canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(position);
        return o->AddComponent<T>();
    }
};

TEST_F(CanvasDrawSourceTest, OverlayImageDrawsItsColourInItsRectangle) {
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    MakeElement<Image>(canvas, Vec2(20, 10), Vec2(-10, 0))->set_color(Colors::red);
    const Frame f = Step();
    // The rectangle spans x 12..32 and y 27..37 in screen pixels.
    EXPECT_TRUE(Near(f.At(14, 32), kRed));
    EXPECT_TRUE(Near(f.At(30, 29), kRed));
    EXPECT_TRUE(Near(f.At(34, 32), kBlack));
    EXPECT_TRUE(Near(f.At(20, 39), kBlack));
}

TEST_F(CanvasDrawSourceTest, SpriteAndRawImageShowTheirTextures) {
    Texture2D tex(2, 2, TextureFormat::RGBA32, false, "quadrants");
    // Point filtering makes each texel a flat 12 by 12 block on the 24-unit image; (0, 0) is the
    // bottom-left texel.
    tex.filterMode = FilterMode::Point;
    tex.SetPixel(0, 0, Colors::red);
    tex.SetPixel(1, 0, Colors::green);
    tex.SetPixel(0, 1, Colors::blue);
    tex.SetPixel(1, 1, Colors::white);
    tex.Apply();
    auto sprite = Sprite::Create(&tex, Rect{0, 0, 2, 2});
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    // The image takes a plain pointer, so the local `sprite` has to stay alive through Step.
    MakeElement<Image>(canvas, Vec2(24, 24), Vec2(-16, 0))->sprite = sprite.get();
    auto* raw = MakeElement<RawImage>(canvas, Vec2(24, 24), Vec2(16, 0));
    raw->texture = &tex;
    raw->uvRect = Rect{0.5f, 0, 0.5f, 1};  // the right column only
    const Frame f = Step();
    EXPECT_TRUE(Near(f.At(10, 26), kRed));
    EXPECT_TRUE(Near(f.At(22, 26), kGreen));
    EXPECT_TRUE(Near(f.At(10, 38), kBlue));
    // The raw image covers x 36..60, so x 40 is in its left half; green there shows that the right
    // column alone is stretched over the full width.
    EXPECT_TRUE(Near(f.At(40, 26), kGreen));
    EXPECT_TRUE(Near(f.At(56, 38), {255, 255, 255, 255}));
}

struct RadialCase {
    const char* label;
    float amount;
    bool bottomLeft, topLeft, topRight, bottomRight;  // which quadrants are filled
};

class RadialFill : public CanvasDrawSourceTest, public ::testing::WithParamInterface<RadialCase> {};

TEST_P(RadialFill, Radial360FromTheBottomClockwiseCoversItsShare) {
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    // Covers 12..52 on both axes. Going clockwise from the bottom, the sweep crosses the left side
    // first, so 0.25 fills the bottom-left quadrant and 0.5 adds the top-left one.
    auto* img = MakeElement<Image>(canvas, Vec2(40, 40));
    img->set_color(Colors::green);
    img->type = ImageType::Filled;
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = Origin360::Bottom;
    img->fillClockwise = true;
    img->set_fillAmount(GetParam().amount);
    const Frame f = Step();
    const auto& c = GetParam();
    // Quadrant centres of the 40 x 40 image around the screen centre.
    EXPECT_TRUE(Near(f.At(22, 22), c.bottomLeft ? kGreen : kBlack)) << "bottom left";
    EXPECT_TRUE(Near(f.At(22, 42), c.topLeft ? kGreen : kBlack)) << "top left";
    EXPECT_TRUE(Near(f.At(42, 42), c.topRight ? kGreen : kBlack)) << "top right";
    EXPECT_TRUE(Near(f.At(42, 22), c.bottomRight ? kGreen : kBlack)) << "bottom right";
    const int filled = f.Count([](Rgba p) { return p.g > 128; });
    // For a quarter, 400 pixels are expected, and 48 either way are allowed for the edges of the
    // sweep.
    EXPECT_NEAR(filled, 40 * 40 * c.amount, 40 * 40 * 0.03);
}

INSTANTIATE_TEST_SUITE_P(Amounts, RadialFill,
                         ::testing::Values(RadialCase{"Quarter", 0.25f, true, false, false, false},
                                           RadialCase{"Half", 0.5f, true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(CanvasDrawSourceTest, TextRendersGlyphsInItsColour) {
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    auto* text = MakeElement<Text>(canvas, Vec2(60, 30));
    text->set_text("Hello");
    text->fontSize = 16;
    text->alignment = TextAnchor::MiddleCenter;
    text->set_color(Colors::blue);
    const Frame f = Step();
    const int glyphPixels = f.Count([](Rgba p) { return p.b > 100 && p.r < 50; });
    EXPECT_GT(glyphPixels, 40);
    EXPECT_LT(glyphPixels, 60 * 16);  // glyphs, not a filled line box
    EXPECT_EQ(device->textCount(), 1);
}

TEST_F(CanvasDrawSourceTest, TextWrapsToItsBoxAndDropsLinesBelowIt) {
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    auto* text = MakeElement<Text>(canvas, Vec2(30, 40));  // x 17..47, y 12..52
    text->set_text("wide words wrap here");
    text->fontSize = 8;
    text->set_color(Colors::white);
    auto lit = [](Rgba p) { return p.r > 100; };
    auto extent = [&](const Frame& f, int& x0, int& x1, int& y0, int& y1) {
        // Starting beyond both ends leaves y1 at -1 when no pixel is lit, which the assertion
        // after the second step relies on.
        x0 = y0 = kSize, x1 = y1 = -1;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (lit(f.At(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    int x0, x1, y0, y1;
    extent(Step(), x0, x1, y0, y1);
    EXPECT_GE(x0, 17);
    EXPECT_LE(x1, 47);
    EXPECT_GT(y1 - y0, 12);  // more than one 8-unit line
    const int wrappedHeight = y1 - y0;

    text->verticalOverflow = VerticalWrapMode::Truncate;
    MakeElement<Text>(canvas, Vec2(30, 10), Vec2(0, 25));  // an empty neighbour changes nothing
    text->rectTransform()->set_sizeDelta(Vec2(30, 9));     // room for one line only
    // verticalOverflow was assigned directly rather than through a setter, so the rebuild is asked
    // for by hand.
    text->SetVerticesDirty();
    extent(Step(), x0, x1, y0, y1);
    ASSERT_GE(y1, 0) << "the first line went too";
    EXPECT_LT(y1 - y0, wrappedHeight);
    EXPECT_LE(y1 - y0, 9);
}

TEST_F(CanvasDrawSourceTest, ScreenSpaceCameraCanvasDrawsOnlyForItsCamera) {
    Camera* main = Camera::allCameras().front();
    main->rect = Rect{0, 0, 0.5f, 1};
    Camera* other = MakeCamera("Other");
    // The two cameras split the screen at x 32: the sample at x 16 belongs to the canvas's camera
    // and the one at x 48 to the other.
    other->rect = Rect{0.5f, 0, 0.5f, 1};
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceCamera, main);
    MakeElement<Image>(canvas, Vec2(4000, 4000))->set_color(Colors::red);  // covers the camera's view
    const Frame f = Step();
    EXPECT_TRUE(Near(f.At(16, 32), kRed));
    EXPECT_TRUE(Near(f.At(48, 32), kBlack));
}

TEST_F(CanvasDrawSourceTest, WorldSpaceCanvasIsHiddenByNearerGeometryAndByTheCullingMask) {
    Canvas* canvas = MakeCanvas(RenderMode::WorldSpace);
    canvas->transform()->set_position(Vec3(0, 0, 5));
    canvas->transform()->set_localScale(Vec3(0.01f));
    // 600 units at a scale of 0.01 make a red square 6 world units wide, x -3..3 at z 5. The blue
    // quad spans x -2.5..-0.5 at z 0, nearer the camera, and the open sample at x 2 passes beside
    // it.
    MakeElement<Image>(canvas, Vec2(600, 600))->set_color(Colors::red);
    MakeQuad("blocker", MakeMaterial("Unlit/Color", Colors::blue), Vec3(-1.5f, 0, 0), Vec3(2));
    Frame f = Step();
    Camera* cam = Camera::allCameras().front();
    const Vec3 blocked = cam->WorldToScreenPoint(Vec3(-1.5f, 0, 0)), open = cam->WorldToScreenPoint(Vec3(2, 0, 5));
    EXPECT_TRUE(Near(f.At(int(blocked.x), int(blocked.y)), kBlue));
    EXPECT_TRUE(Near(f.At(int(open.x), int(open.y)), kRed));
    // The canvas and its children all move to layer 6, and the mask then admits every layer but
    // that one.
    for (auto& child : canvas->sceneObject()->children()) child->set_layer(6);
    canvas->sceneObject()->set_layer(6);
    cam->cullingMask = ~(1 << 6);
    f = Step();
    EXPECT_TRUE(Near(f.At(int(open.x), int(open.y)), kBlack));
}

// A reticle placed beyond what it points at (a page item nearer the camera): drawn as the view's
// overlay it shows over the item; with the default material the item hides it.
class ReticleBehindAnItem : public CanvasDrawSourceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ReticleBehindAnItem, OnlyTheOverlayMaterialShowsOverTheNearerItem) {
    const bool overlay = GetParam();
    Canvas* canvas = MakeCanvas(RenderMode::WorldSpace);
    canvas->transform()->set_position(Vec3(0, 0, 5));
    canvas->transform()->set_localScale(Vec3(0.01f));
    auto* ring = MakeElement<Image>(canvas, Vec2(100, 100));
    ring->set_color(Colors::red);
    // Declared outside the condition because the image is given its address: it must live until
    // the frame is drawn.
    Material onTop("UI/Overlay", "reticle");
    if (overlay) ring->set_material(&onTop);
    MakeQuad("item", MakeMaterial("Unlit/Color", Colors::blue), Vec3(0), Vec3(2));
    const Frame f = Step();
    Camera* cam = Camera::allCameras().front();
    // The ring is 1 unit wide at z 5 and the item 2 units wide at z 0. The ring looks smaller
    // still from farther off, so x 0.8 on the item lies outside it and is blue with either
    // material.
    const Vec3 centre = cam->WorldToScreenPoint(Vec3(0, 0, 5)),
               item = cam->WorldToScreenPoint(Vec3(0.8f, 0, 0));
    EXPECT_TRUE(Near(f.At(int(centre.x), int(centre.y)), overlay ? kRed : kBlue)) << "where the gaze points";
    EXPECT_TRUE(Near(f.At(int(item.x), int(item.y)), kBlue)) << "the item around it";
}

INSTANTIATE_TEST_SUITE_P(Materials, ReticleBehindAnItem, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Overlay" : "Default"; });

// A reticle held in front of a camera that has moved and turned: its image is where the camera
// projects it, whether the camera draws on the screen or into a picture (the AR view in a headset).
class HeldWorldCanvas : public CanvasDrawSourceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HeldWorldCanvas, ImageDrawsWhereTheCameraSeesIt) {
    Camera* cam = Camera::allCameras().front();
    cam->transform()->set_position(Vec3(1, 2, -3));
    cam->transform()->set_rotation(Quat::Euler(Vec3(10, 30, 0)));
    // The canvas sits 0.05 in front of the camera, so the near plane has to be closer than that or
    // the canvas would be clipped away.
    cam->nearClipPlane = 0.01f;
    std::shared_ptr<RenderTexture> picture;
    if (GetParam()) {
        // Both sides are kSize, like the screen's, so the pixel coordinates below hold for either
        // target.
        picture = std::make_shared<RenderTexture>(kSize, kSize, 24);
        ASSERT_TRUE(picture->Create());
        cam->targetTexture = picture;
    }
    Canvas* canvas = MakeCanvas(RenderMode::WorldSpace);
    canvas->transform()->SetParent(cam->transform(), false);
    // 5 cm ahead, one canvas unit about one pixel of the view.
    canvas->transform()->set_localPosition(Vec3(0, 0, 0.05f));
    canvas->transform()->set_localRotation(Quat::identity);
    // A 60° vertical view is 2 * 0.05 * tan(30°), about 0.0577, tall at that distance; dividing by
    // the kSize pixels it fills gives the world size of one pixel.
    canvas->transform()->set_localScale(Vec3(2 * 0.05f * std::tan(30 * Mathf::Deg2Rad) / kSize));
    auto* ring = MakeElement<Image>(canvas, Vec2(12, 12));
    ring->set_color(Colors::red);
    auto* mark = MakeElement<Image>(canvas, Vec2(6, 6), Vec2(16, 10));
    mark->set_color(Colors::green);
    const Frame screen = Step();
    // With a picture as the target, the frame from Step shows the screen, so the picture is read
    // back separately.
    const Frame f = picture ? Grab(picture->gpuHandle()) : screen;
    EXPECT_TRUE(Near(f.At(32, 32), kRed)) << "the view's centre";
    EXPECT_TRUE(Near(f.At(32, 40), kBlack)) << "above the ring";
    const Vec3 at = cam->WorldToScreenPoint(mark->transform()->position());
    // The mark's offset of (16, 10) canvas units from the centre (32, 32) comes out as (48, 42).
    EXPECT_NEAR(at.x, 48, 1);
    EXPECT_NEAR(at.y, 42, 1);
    EXPECT_TRUE(Near(f.At(int(at.x), int(at.y)), kGreen)) << "the mark off the centre";
    // At one unit per pixel the 12-unit ring gives exactly 144 red pixels, so a slip in scale or
    // rotation would change the count.
    EXPECT_EQ(f.Count([](Rgba p) { return p.r > 128; }), 12 * 12);
    if (picture) {
        EXPECT_EQ(screen.Count([](Rgba p) { return p.r > 128 || p.g > 128; }), 0) << "nothing on the screen";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, HeldWorldCanvas, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "IntoAPicture" : "OnTheScreen"; });

class ClippedCanvas : public CanvasDrawSourceTest, public ::testing::WithParamInterface<RenderMode> {};

TEST_P(ClippedCanvas, NothingIsDrawnOutsideTheViewport) {
    Canvas* canvas = MakeCanvas(GetParam(), Camera::allCameras().front());
    // A 30x20 viewport at x 17..47, y 22..42, holding an image that would cover the screen, text
    // crossing its edge, and an image wholly outside it.
    auto* viewport = MakeElement<Image>(canvas, Vec2(30, 20));
    viewport->set_color(Colors::blue);
    viewport->sceneObject()->AddComponent<RectMask2D>();
    auto inside = [&](Vec2 size, Vec2 at) {
        auto* o = SceneObject::Create(*scene, "content", viewport->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->set_sizeDelta(size);
        rt->set_anchoredPosition(at);
        return o;
    };
    // Its centre is (35, 27), so it would cover x 3..67 and y -5..59: the whole viewport and well
    // past it on every side.
    inside(Vec2(64, 64), Vec2(3, -5))->AddComponent<Image>()->set_color(Colors::red);
    // This box runs over x 12..72 and y 32..48, across the viewport's left, right and top edges.
    auto* text = inside(Vec2(60, 16), Vec2(10, 8))->AddComponent<Text>();
    text->set_text("WWWWWWWW");
    text->fontSize = 14;
    text->set_color(Colors::green);
    inside(Vec2(8, 8), Vec2(0, 26))->AddComponent<Image>()->set_color(Colors::green);
    const Frame f = Step();
    int drawn = 0, outside = 0, green = 0;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            const Rgba p = f.At(x, y);
            if (Near(p, kBlack)) continue;
            ++drawn;
            green += p.g > 128;
            // The upper limits are exclusive: 30 columns from 17 to 46 and 20 rows from 22 to 41.
            outside += x < 17 || x >= 47 || y < 22 || y >= 42;
        }
    EXPECT_EQ(outside, 0);
    // Any colour but black counts as drawn. With none outside, 600 drawn pixels mean that no pixel
    // of the viewport is left bare.
    EXPECT_EQ(drawn, 30 * 20) << "the viewport is filled";
    EXPECT_GT(green, 0) << "the text shows where it is inside";
}

INSTANTIATE_TEST_SUITE_P(Modes, ClippedCanvas,
                         ::testing::Values(RenderMode::ScreenSpaceOverlay, RenderMode::ScreenSpaceCamera),
                         [](const auto& info) {
                             return info.param == RenderMode::ScreenSpaceOverlay ? "Overlay" : "CameraCanvas";
                         });

TEST_F(CanvasDrawSourceTest, UnchangedElementsAreNotRebuiltAndGoneOnesAreLetGo) {
    Canvas* canvas = MakeCanvas(RenderMode::ScreenSpaceOverlay);
    auto* img = MakeElement<Image>(canvas, Vec2(20, 20));
    Step();
    // Taken after the first frame, which has to upload the element's mesh; frames without a change
    // must add nothing to it.
    const int uploads = device->uploads(GlesDevice::Kind::Mesh);
    Step();
    Step();
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Mesh), uploads);
    img->set_color(Colors::red);
    EXPECT_TRUE(Near(Step().At(32, 32), kRed));
    // The colour change costs exactly one more mesh upload, made in the step that draws it.
    EXPECT_EQ(device->uploads(GlesDevice::Kind::Mesh), uploads + 1);
    EXPECT_EQ(engine->Service<CanvasDrawSource>().cachedElements(), 1);
    // The object is gone at once, and its cache entry goes with the next step.
    DestroyImmediate(img->sceneObject());
    Step();
    EXPECT_EQ(engine->Service<CanvasDrawSource>().cachedElements(), 0);
}

}  // namespace
}  // namespace arbook
