/*
 * Maps points of the picture to the viewport and back again for several lens profiles at different
 * aspects, and expects each point to return to where it started. A separate case sets both
 * coefficients to zero and expects the two edges to coincide and coordinates to pass through
 * unchanged.
 */
#include <gtest/gtest.h>

#include "platform/render/LensDistortion.h"

namespace arbook {
namespace {

struct Lens {
    const char* name;
    LensDistortion lens;
    float aspect;
};

// GoogleTest finds this by argument-dependent lookup, so a failure shows the lens's name instead
// of its raw bytes.
void PrintTo(const Lens& l, std::ostream* os) { *os << l.name; }

class LensDistortionMath : public ::testing::TestWithParam<Lens> {};

TEST_P(LensDistortionMath, WhereThePictureShowsAndWhatTheScreenShowsAreInverses) {
    const Lens& c = GetParam();
    for (float u : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f, 1.0f})
        for (float v : {0.0f, 0.25f, 0.5f, 0.93f, 1.0f}) {
            const Vec2 back = c.lens.PictureUv(c.lens.ViewportPoint(Vec2(u, v), c.aspect), c.aspect);
            EXPECT_NEAR(back.x, u, 1e-4f) << u << "," << v;
            EXPECT_NEAR(back.y, v, 1e-4f) << u << "," << v;
        }
    // The picture's top and bottom edges meet the viewport's at its centre column.
    EXPECT_NEAR(c.lens.ViewportPoint(Vec2(0.5f, 1.0f), c.aspect).y, 1.0f, 1e-4f);
    EXPECT_NEAR(c.lens.PictureUv(Vec2(0.5f, 0.0f), c.aspect).y, 0.0f, 1e-4f);
}

// The generator names each case after its lens; GoogleTest needs such names to be unique and built
// from letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, LensDistortionMath,
                         ::testing::Values(Lens{"FirstCardboard", {0.441f, 0.156f, 80}, 1.1f},
                                           Lens{"StrongWideLens", {0.34f, 0.55f, 100}, 0.9f},
                                           Lens{"NoDistortion", {0, 0, 60}, 1.6f},
                                           Lens{"SlightPincushionCorrection", {-0.05f, 0.02f, 70}, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LensDistortion, WithoutCoefficientsThePictureIsTheViewport) {
    const LensDistortion flat{0, 0, 90};
    EXPECT_NEAR(flat.ScreenEdge(), flat.PictureEdge(), 1e-6f);
    const Vec2 uv = flat.PictureUv(Vec2(0.2f, 0.7f), 1.3f);
    EXPECT_NEAR(uv.x, 0.2f, 1e-6f);
    EXPECT_NEAR(uv.y, 0.7f, 1e-6f);
}

}  // namespace
}  // namespace arbook
