// A straight grid seen by two eye cameras drawn through a headset lens: on the screen each grid
// line is bent where the lens polynomial puts it, beyond the picture the eye's viewport is
// black, and nothing drawn on the screen before shows through anywhere in it.

#include <gtest/gtest.h>

#include <cmath>

#include "GlesFixture.h"
#include "platform/render/LensDistortionPass.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace arbook {
namespace {

using test::Frame;
using test::GlesFixture;

constexpr int kEye = 96;      // each eye's viewport is kEye × kEye pixels
constexpr int kCells = 8;     // grid cells across the picture
constexpr int kTexels = 256;  // grid texture size

class LensDistortionPassTest : public GlesFixture {
protected:
    LensDistortionPassTest() {
        Screen::SetResolution(2 * kEye, kEye);
        grid = std::make_unique<Texture2D>(kTexels, kTexels, TextureFormat::RGBA32, false, "grid");
        grid->wrapMode = TextureWrapMode::Clamp;
        for (int y = 0; y < kTexels; ++y)
            for (int x = 0; x < kTexels; ++x) {
                const bool line = x % (kTexels / kCells) < 4 || y % (kTexels / kCells) < 4;
                grid->SetPixel(x, y, line ? Colors::black : Colors::white);
            }
        grid->Apply();
        Material* m = MakeMaterial("Unlit/Texture");
        m->set_mainTexture(grid.get());
        for (int i = 0; i < 2; ++i) {
            Camera* eye = MakeCamera(i == 0 ? "LeftEye" : "RightEye", Vec3(i == 0 ? -20 : 20, 0, 0),
                                     Color(0.5f, 0, 0, 1));
            eye->rect = Rect{i * 0.5f, 0, 0.5f, 1};
            eyes[i] = eye;
            // The grid fills the eye's picture exactly, offset by half a line so lines sit on texel rows
            // 0..3.
            const float half = kDistance * lens.PictureEdge();
            MakeQuad("Grid", m, Vec3(eye->transform()->position().x, 0, kDistance),
                     Vec3(2 * half, 2 * half, 1));
        }
    }

    // The screen pixel's place across its eye's viewport.
    static Vec2 ViewportOf(int x, int y) { return Vec2((x % kEye + 0.5f) / kEye, (y + 0.5f) / kEye); }

    Frame Draw() {
        engine->Step(1.0 / 60.0);
        return Grab(0, 2 * kEye, kEye);
    }

    static constexpr float kDistance = 5;
    LensDistortion lens{0.441f, 0.156f, 80};
    std::unique_ptr<Texture2D> grid;
    Camera* eyes[2] = {};
};

TEST_F(LensDistortionPassTest, BendsAStraightGridAsTheLensPolynomialSays) {
    LensDistortionPass::Of(*engine).Use(eyes[0], eyes[1], lens);
    const Frame f = Draw();
    int lines = 0, cells = 0, beyond = 0;
    for (int y = 1; y < kEye - 1; ++y)
        for (int x = 1; x < 2 * kEye - 1; ++x) {
            if (x % kEye == 0 || x % kEye == kEye - 1) continue;
            const Vec2 uv = lens.PictureUv(ViewportOf(x, y), 1.0f);
            const Vec2 g = uv * float(kCells);
            const Vec2 fromLine = glm::abs(g - glm::floor(g) - 2.0f / kTexels * kCells);  // line centres
            const auto px = f.At(x, y);
            if (uv.x < -0.02f || uv.x > 1.02f || uv.y < -0.02f || uv.y > 1.02f) {
                ++beyond;
                ASSERT_TRUE(test::Near(px, {0, 0, 0, 255})) << "beyond the picture at " << x << "," << y;
            } else if (uv.x > 0.05f && uv.x < 0.95f && uv.y > 0.05f && uv.y < 0.95f) {
                if (std::min(fromLine.x, fromLine.y) < 0.01f) {
                    ++lines;
                    ASSERT_LT(px.g, 110)
                        << "a grid line at " << x << "," << y << " (picture " << uv.x << "," << uv.y << ")";
                } else if (std::abs(g.x - std::floor(g.x) - 0.55f) < 0.1f &&
                           std::abs(g.y - std::floor(g.y) - 0.55f) < 0.1f) {
                    ++cells;
                    ASSERT_GT(px.g, 200) << "inside a cell at " << x << "," << y;
                }
            }
        }
    EXPECT_GT(lines, 60);
    EXPECT_GT(cells, 300);
    EXPECT_GT(beyond, 200) << "the barrel leaves the corners black";

    // A vertical line of the picture three cells right of centre: further out in the middle row
    // than near the top, as the barrel pulls the top in.
    auto screenXOfLine = [&](int y) {
        for (int x = kEye / 2; x < kEye; ++x)
            if (lens.PictureUv(ViewportOf(x, y), 1.0f).x >= 7.0f / kCells) return x;
        return -1;
    };
    const int middle = screenXOfLine(kEye / 2), top = screenXOfLine(kEye - 8);
    EXPECT_GE(middle - top, 3) << "the straight line is bent";
    for (int y : {kEye / 2, kEye - 8}) {
        const int x = screenXOfLine(y);
        EXPECT_LT(std::min({f.At(x - 1, y).g, f.At(x, y).g, f.At(x + 1, y).g}), 110)
            << "the line is where the lens put it, row " << y;
    }
}

TEST_F(LensDistortionPassTest, EachEyesViewportIsCoveredEdgeToEdgeAndNothingBeyondIt) {
    // A backdrop paints the whole screen green first; the eyes sit inside their halves.
    Camera* backdrop = MakeCamera("Backdrop", Vec3(0, 0, -10), Color(0, 1, 0, 1));
    backdrop->depth = -10;
    backdrop->cullingMask = 0;
    const RectInt eyeRect[2] = {{12, 12, 72, 72}, {108, 12, 72, 72}};
    for (int i = 0; i < 2; ++i) eyes[i]->rect = Rect{i * 0.5f + 1.0f / 16, 1.0f / 8, 3.0f / 8, 3.0f / 4};
    const auto green = [](test::Rgba p) { return p.g > 150 && p.r < 100 && p.b < 100; };  // not the grid
    const auto inside = [](const RectInt& r, int x, int y) {
        return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
    };
    LensDistortionPass::Of(*engine).Use(eyes[0], eyes[1], lens);
    for (const bool rightDraws : {true, false}) {
        eyes[1]->set_enabled(rightDraws);
        const Frame f = Draw();
        for (int y = 0; y < kEye; ++y)
            for (int x = 0; x < 2 * kEye; ++x) {
                const bool eye = inside(eyeRect[0], x, y) || (rightDraws && inside(eyeRect[1], x, y));
                ASSERT_EQ(green(f.At(x, y)), !eye)
                    << (eye ? "the screen shows through the eye" : "the lens drew outside its eyes") << " at "
                    << x << "," << y << (rightDraws ? "" : " (the right eye did not draw)");
            }
        // The corners beyond the barrel are black.
        for (int i = 0; i < (rightDraws ? 2 : 1); ++i) {
            const RectInt& r = eyeRect[i];
            for (const auto& [x, y] : {std::pair{r.x, r.y},
                                       {r.x + r.width - 1, r.y},
                                       {r.x, r.y + r.height - 1},
                                       {r.x + r.width - 1, r.y + r.height - 1}})
                EXPECT_TRUE(test::Near(f.At(x, y), {0, 0, 0, 255})) << "corner " << x << "," << y;
        }
    }
}

TEST_F(LensDistortionPassTest, StoppedTheEyesDrawStraightOntoTheScreenAgain) {
    auto& pass = LensDistortionPass::Of(*engine);
    const Mat4 own = eyes[0]->projectionMatrix();
    pass.Use(eyes[0], eyes[1], lens);
    Draw();
    ASSERT_NE(pass.picture(0), nullptr);
    EXPECT_EQ(pass.picture(0)->width(), kEye);
    pass.Stop();
    EXPECT_EQ(eyes[0]->projectionMatrix(), own);
    EXPECT_EQ(pass.picture(0), nullptr);
    const Frame f = Draw();
    // Straight: the picture's centre line is the screen's centre line of each eye.
    EXPECT_GT(f.At(kEye / 2 + 8, kEye / 2 - 6).g, 200);
    int dark = 0;
    for (int y = 0; y < kEye; ++y) dark += f.At(kEye / 2, y).g < 110;
    EXPECT_EQ(dark, kEye) << "the picture's vertical centre line stays one straight column";
}

}  // namespace
}  // namespace arbook
