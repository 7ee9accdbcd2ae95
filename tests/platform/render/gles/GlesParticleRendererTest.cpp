// Particle batches as the GLES device draws them: one instanced draw a batch, quads facing the
// camera, alpha and additive blending, texture-sheet cells, hidden behind opaque surfaces.

#include <gtest/gtest.h>

#include <vector>

#include "GlesFixture.h"
#include "platform/render/ParticleBatch.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesParticleRenderer.h"

namespace arbook {
namespace {

using test::Near;
using test::Rgba;

uint32_t Rgba8(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
           (static_cast<uint32_t>(a) << 24);
}

ParticleInstance At(Vec3 p, float size, uint32_t color, float frame = 0) {
    ParticleInstance i{};
    i.position[0] = p.x, i.position[1] = p.y, i.position[2] = p.z;
    i.size = size;
    i.color = color;
    i.frame = frame;
    return i;
}

// Hands the frame the batches a test sets up, as the particle module does.
class Batches final : public DrawSource {
public:
    explicit Batches(const Material& m) : material(m) {}
    void CollectCameraDraws(const Camera&, std::vector<DrawItem>& items) override {
        for (auto& b : batches) {
            DrawItem item;
            item.particles = &b;
            item.material = &material;
            item.renderQueue = RenderQueue::Transparent;
            items.push_back(item);
        }
    }
    void CollectOverlayDraws(std::vector<DrawItem>&) override {}
    std::vector<ParticleBatch> batches;
    const Material& material;
};

class GlesParticles : public test::GlesFixture {
protected:
    GlesParticles() : source(*MakeMaterial("Unlit/Color")) {
        engine->Service<RenderSystem>().AddDrawSource(&source);
        white.SetPixels(std::vector<Color>(16, Color(1)));
        white.Apply();
        white.PrepareForDraw();
    }
    ~GlesParticles() override { engine->Service<RenderSystem>().RemoveDrawSource(&source); }

    ParticleBatch& Add(const std::vector<ParticleInstance>& list,
                       ParticleBlend blend = ParticleBlend::Alpha) {
        held.push_back(list);
        ParticleBatch b;
        b.instances = held.back().data();
        b.count = static_cast<int>(held.back().size());
        b.texture = &white;
        b.blend = blend;
        source.batches.push_back(b);
        return source.batches.back();
    }

    Batches source;
    Texture2D white{4, 4, TextureFormat::RGBA32, false, "white"};
    std::vector<std::vector<ParticleInstance>> held;
};

TEST_F(GlesParticles, ManyParticlesAreOneInstancedDrawOfQuadsWhereTheCameraSeesThem) {
    MakeCamera("Main Camera");
    // At 10 units the view is 11.55 units high: 5.54 pixels a unit.
    source.batches.reserve(1);
    Add({At(Vec3(-3, 0, 0), 2, Rgba8(255, 0, 0, 255)), At(Vec3(3, 0, 0), 2, Rgba8(0, 255, 0, 255)),
         At(Vec3(0, 3, 0), 2, Rgba8(0, 0, 255, 255))});
    const int before = device->drawCalls();
    const auto f = Step();
    EXPECT_EQ(device->drawCalls() - before, 1);
    EXPECT_EQ(device->particlesDrawn(), 3);
    EXPECT_TRUE(Near(f.At(32 - 17, 32), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(f.At(32 + 16, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(f.At(32, 32 + 16), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(f.At(32, 32), {0, 0, 0, 255}));
    // Each quad is 2 units: 11 pixels across.
    const int red = f.Count([](Rgba c) { return c.r > 200 && c.g < 50; });
    EXPECT_NEAR(red, 11 * 11, 30);
}

TEST_F(GlesParticles, AdditiveParticlesAddUpWhereAlphaBlendedOnesCoverEachOther) {
    MakeCamera("Main Camera");
    source.batches.reserve(2);
    const uint32_t halfRed = Rgba8(255, 0, 0, 128);
    Add({At(Vec3(-2.5f, 0, 0), 3, halfRed), At(Vec3(-2.5f, 0, -1), 3, halfRed)}, ParticleBlend::Alpha);
    Add({At(Vec3(2.5f, 0, 0), 3, halfRed), At(Vec3(2.5f, 0, -1), 3, halfRed)}, ParticleBlend::Additive);
    const auto f = Step();
    const Rgba alpha = f.At(32 - 14, 32), additive = f.At(32 + 14, 32);
    // Two layers of half red over black: 0.75 blended, 1.0 (clamped) added.
    EXPECT_TRUE(Near(alpha, {191, 0, 0, alpha.a}, 4));
    EXPECT_TRUE(Near(additive, {255, 0, 0, additive.a}, 2));
}

TEST_F(GlesParticles, EachParticleShowsItsOwnCellOfATextureSheet) {
    MakeCamera("Main Camera");
    // A 2x2 sheet: cells 0..3 left to right, top to bottom (texture rows run bottom-up).
    Texture2D sheet(2, 2, TextureFormat::RGBA32, false, "sheet");
    sheet.filterMode = FilterMode::Point;
    sheet.SetPixel(0, 1, Color(1, 0, 0, 1));  // top left: cell 0
    sheet.SetPixel(1, 1, Color(0, 1, 0, 1));  // cell 1
    sheet.SetPixel(0, 0, Color(0, 0, 1, 1));  // cell 2
    sheet.SetPixel(1, 0, Color(1, 1, 0, 1));  // cell 3
    sheet.Apply();
    source.batches.reserve(1);
    auto& b = Add({At(Vec3(-3, 0, 0), 2, Rgba8(255, 255, 255, 255), 1),
                   At(Vec3(3, 0, 0), 2, Rgba8(255, 255, 255, 255), 2)});
    sheet.PrepareForDraw();  // uploaded before the frame draws, as the particle module does
    b.texture = &sheet;
    b.tilesX = b.tilesY = 2;
    const auto f = Step();
    EXPECT_TRUE(Near(f.At(32 - 17, 32), {0, 255, 0, 255}));
    EXPECT_TRUE(Near(f.At(32 + 16, 32), {0, 0, 255, 255}));
}

TEST_F(GlesParticles, StretchedParticlesRunBackAlongTheirStreakAndPlainOnesStaySquare) {
    MakeCamera("Main Camera");
    source.batches.reserve(1);
    ParticleInstance streak = At(Vec3(0, 2, 0), 1, Rgba8(255, 255, 0, 255));
    streak.stretch[0] = -6;  // six units back along -X, one unit wide
    auto& b = Add({streak, At(Vec3(0, -2, 0), 1, Rgba8(0, 255, 255, 255))});
    b.facing = ParticleFacing::Stretched;
    const auto f = Step();
    for (float x : {-5.5f, -3.0f, -0.5f})
        EXPECT_TRUE(Near(f.At(32 + static_cast<int>(x * 5.54f), 32 + 11), {255, 255, 0, 255})) << x;
    EXPECT_TRUE(Near(f.At(32 + 6, 32 + 11), {0, 0, 0, 255})) << "nothing ahead of the particle";
    EXPECT_TRUE(Near(f.At(32, 32 - 11), {0, 255, 255, 255})) << "no streak: a camera-facing square";
    EXPECT_TRUE(Near(f.At(32 + 5, 32 - 11), {0, 0, 0, 255}));
}

TEST_F(GlesParticles, SurfacesInFrontHideParticlesAndTheBatchMatrixPlacesThem) {
    MakeCamera("Main Camera");
    MakeQuad("wall", MakeMaterial("Unlit/Color", Color(0.5f, 0.5f, 0.5f, 1)), Vec3(3, 0, -2), Vec3(4, 4, 1));
    source.batches.reserve(1);
    // Local positions one unit either side, moved 3 right by the batch's matrix.
    auto& b =
        Add({At(Vec3(-6, 0, 0), 2, Rgba8(255, 0, 0, 255)), At(Vec3(0, 0, 0), 2, Rgba8(255, 0, 0, 255))});
    b.localToWorld = glm::translate(Mat4(1), Vec3(3, 0, 0));
    const auto f = Step();
    EXPECT_TRUE(Near(f.At(32 - 17, 32), {255, 0, 0, 255}));      // at x = -3
    EXPECT_TRUE(Near(f.At(32 + 17, 32), {128, 128, 128, 255}));  // at x = 3, behind the wall
}

}  // namespace
}  // namespace arbook
