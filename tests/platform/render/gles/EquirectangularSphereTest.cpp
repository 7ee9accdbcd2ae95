// An equirectangular picture seen from inside the inside-out sphere must land where its own
// mapping puts it, pixel for pixel: no line along the seam, no pinch or twist at the poles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "GlesFixture.h"
#include "platform/render/EquirectangularSphere.h"
#include "platform/render/Texture2D.h"

namespace arbook {
namespace {

using test::Frame;
using test::GlesFixture;

constexpr int kView = 96;
constexpr float kFov = 90;
// A checkerboard of 16 sectors around by 8 bands from pole to pole, in eight colours arranged so
// that no two neighbours share one (not even across the seam, or around a pole).
constexpr int kSectors = 16, kBands = 8;
const Color32 kPalette[8] = {{230, 30, 30, 255},  {30, 200, 40, 255},  {40, 60, 230, 255},
                             {240, 220, 30, 255}, {220, 40, 220, 255}, {30, 210, 220, 255},
                             {250, 140, 20, 255}, {245, 245, 245, 255}};

Color32 PatternAt(float u, float v) {
    const int s = std::clamp(int(u * kSectors), 0, kSectors - 1),
              b = std::clamp(int(v * kBands), 0, kBands - 1);
    return kPalette[(s % 4) + 4 * ((s / 4 + b) % 2)];
}

// The picture's coordinates of a direction, as the equirectangular layout defines them.
Vec2 Equirect(Vec3 d) {
    d = glm::normalize(d);
    return {0.5f + std::atan2(d.x, d.z) / (2 * Mathf::PI),
            0.5f + std::asin(std::clamp(d.y, -1.0f, 1.0f)) / Mathf::PI};
}

class EquirectangularSphereTest : public GlesFixture {
protected:
    EquirectangularSphereTest() : picture(1024, 512, TextureFormat::RGBA32, false, "pattern") {
        Screen::SetResolution(kView, kView);
        std::vector<Color32> pixels(size_t(picture.width()) * picture.height());
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                pixels[size_t(y) * picture.width() + x] =
                    PatternAt((x + 0.5f) / picture.width(), (y + 0.5f) / picture.height());
        picture.SetPixels32(pixels);
        picture.Apply(false);
        camera = MakeCamera("Inside", Vec3(0));
        camera->fieldOfView = kFov;
        SceneObject* sphere = SceneObject::Create(*scene, "Sphere");
        sphere->transform()->set_localScale(Vec3(20));
        Material* m = MakeMaterial("Unlit/Texture");
        m->set_mainTexture(&picture);
        sphere->AddComponent<MeshRenderer>()->set_sharedMaterial(m);
        sphere->AddComponent<EquirectangularSphere>();
    }

    // The world direction through point (x, y) of the view, in pixels from the bottom left.
    Vec3 Ray(float x, float y) const {
        const float t = std::tan(kFov * 0.5f * Mathf::Deg2Rad);
        return camera->transform()->rotation() * Vec3((2 * x / kView - 1) * t, (2 * y / kView - 1) * t, 1);
    }

    // Pixels whose colour is not the pattern's at their centre, leaving out those whose corners
    // see more than one cell (edges blend there).
    int Misplaced(const Frame& f) const {
        int n = 0;
        for (int y = 0; y < kView; ++y)
            for (int x = 0; x < kView; ++x) {
                const Vec2 c = Equirect(Ray(x + 0.5f, y + 0.5f));
                const Color32 want = PatternAt(c.x, c.y);
                bool edge = false;
                for (float dx : {-0.7f, 0.7f})
                    for (float dy : {-0.7f, 0.7f}) {
                        const Vec2 k = Equirect(Ray(x + 0.5f + dx, y + 0.5f + dy));
                        const Color32 other = PatternAt(k.x, k.y);
                        edge |= other.r != want.r || other.g != want.g || other.b != want.b;
                    }
                if (edge) continue;
                const test::Rgba got = f.At(x, y);
                n += std::abs(got.r - want.r) > 24 || std::abs(got.g - want.g) > 24 ||
                     std::abs(got.b - want.b) > 24;
            }
        return n;
    }

    Texture2D picture;
    Camera* camera = nullptr;
};

struct Look {
    const char* name;
    float pitch, yaw;  // degrees: up is positive, right is positive
};

void PrintTo(const Look& l, std::ostream* os) { *os << l.name; }

class SphereViews : public EquirectangularSphereTest, public ::testing::WithParamInterface<Look> {};

TEST_P(SphereViews, ShowThePictureWhereItsMappingPutsIt) {
    const Look& look = GetParam();
    camera->transform()->set_eulerAngles(Vec3(-look.pitch, look.yaw, 0));
    engine->Step(1.0 / 60.0);
    EXPECT_EQ(Misplaced(Grab(0, kView, kView)), 0);
}

INSTANTIATE_TEST_SUITE_P(EquirectangularSphere, SphereViews,
                         ::testing::Values(Look{"Ahead", 0, 0}, Look{"AtTheSeamBehind", 0, 180},
                                           Look{"UpAtTheTopPole", 90, 0},
                                           Look{"DownAtTheBottomPole", -90, 30},
                                           Look{"HalfUpAcrossTheSeam", 60, 170}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EquirectangularSphereTest, EachPoleShowsItsOwnColourUpClose) {
    // Sky above, ground below: at the very pole the sky must not blend with the ground.
    std::vector<Color32> halves(size_t(picture.width()) * picture.height(), Color32{40, 90, 230, 255});
    std::fill(halves.begin(), halves.begin() + halves.size() / 2, Color32{120, 80, 20, 255});
    picture.SetPixels32(halves);
    picture.Apply(false);
    camera->fieldOfView = 0.5f;  // a texel of the pole row is a quarter of the view
    for (float pitch : {90.0f, -90.0f}) {
        camera->transform()->set_eulerAngles(Vec3(-pitch, 0, 0));
        engine->Step(1.0 / 60.0);
        const test::Rgba want = pitch > 0 ? test::Rgba{40, 90, 230, 255} : test::Rgba{120, 80, 20, 255};
        EXPECT_TRUE(test::Near(Grab(0, kView, kView).At(kView / 2, kView / 2), want, 8)) << "pitch " << pitch;
    }
}

}  // namespace
}  // namespace arbook
