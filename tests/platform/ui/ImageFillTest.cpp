/*
 * Checks the mesh an image builds when only part of it is filled. Each case sets a fill on a 200 ×
 * 100 element, and the resulting triangles are judged by total area, winding, sample points and
 * texture coordinates instead of by exact vertices. The mesh may therefore be cut into triangles
 * differently as long as it covers the same region.
 */
#include <gtest/gtest.h>

#include "UIFixture.h"

using namespace arbook;

namespace {

struct FillCase {
    // Becomes the suffix of the test's name through the generator at the end of the suite, so it
    // has to be unique and made of letters and digits.
    const char* name;
    FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    float area;                         // of the rectangle
    // Keep these clear of the fill's boundary: a point on a triangle's edge counts as covered.
    std::vector<Vec2> inside, outside;  // normalised points of the rectangle
};

// Tests the point against the three edges of each triangle. It is inside when the side values
// don't have mixed signs, which works for either winding; the winding itself is left to Area.
bool Covered(const UIGeometry& g, Vec2 p) {
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const Vec2 a(g.vertices[g.indices[i]].position), b(g.vertices[g.indices[i + 1]].position),
            c(g.vertices[g.indices[i + 2]].position);
        auto side = [](Vec2 p0, Vec2 p1, Vec2 q) {
            return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
        };
        const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
        const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

// Sums the triangles' sizes without their sign, so overlapping triangles count twice and push the
// total above the expected share. The flag is reset here, and a mesh without triangles leaves it
// true, as the empty case needs.
float Area(const UIGeometry& g, bool& allClockwise) {
    float area = 0;
    allClockwise = true;
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3) {
        const Vec2 a(g.vertices[g.indices[i]].position), b(g.vertices[g.indices[i + 1]].position),
            c(g.vertices[g.indices[i + 2]].position);
        // Twice the signed area. The small tolerance below keeps rounding on very thin triangles
        // from being reported as wrong winding.
        const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (cross > 1e-6f) allClockwise = false;  // seen from the front (-Z), clockwise is negative here
        area += std::abs(cross) * 0.5f;
    }
    return area;
}

class ImageFill : public arbook::testing::UIFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFill, CoversTheFilledPartOfTheRectangle) {
    const auto& c = GetParam();
    auto* image = Element("Reticle", canvas->sceneObject(), {0, 0, 200, 100})->GetComponent<Image>();
    image->type = ImageType::Filled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->set_fillAmount(c.amount);
    UIGeometry g;
    image->PopulateMesh(g);
    bool clockwise = false;
    // This call also sets the flag that the next line reads, so it has to come first.
    EXPECT_NEAR(Area(g, clockwise) / (200 * 100), c.area, 1e-4f);
    EXPECT_TRUE(clockwise);
    // Scales the normalised points to the element's size, which works because the mesh's positions
    // start at 0, 0.
    for (Vec2 p : c.inside) EXPECT_TRUE(Covered(g, p * Vec2(200, 100))) << "(" << p.x << ", " << p.y << ")";
    for (Vec2 p : c.outside) EXPECT_FALSE(Covered(g, p * Vec2(200, 100))) << "(" << p.x << ", " << p.y << ")";
    for (auto& v : g.vertices) {
        // The coordinates follow the position in the whole rectangle, so a partial fill cuts the
        // picture off and does not squeeze it into the filled part.
        EXPECT_NEAR(v.uv0.x, v.position.x / 200, 1e-5f);
        EXPECT_NEAR(v.uv0.y, v.position.y / 100, 1e-5f);
    }
}

// Radial angles are measured in the normalised square, not in pixels. From the top, an eighth
// clockwise ends exactly in the top right corner: a triangle with legs 100 and 50 has area 2500,
// or 0.125 of 20000. Hence 0.6, 0.9 is covered and 0.9, 0.6 is not. Clockwise from the bottom
// fills the left half first, counter-clockwise the right half.
INSTANTIATE_TEST_SUITE_P(
    UI, ImageFill,
    ::testing::Values(
        FillCase{"HorizontalFromLeft",
                 FillMethod::Horizontal,
                 OriginHorizontal::Left,
                 true,
                 0.3f,
                 0.3f,
                 {{0.1f, 0.5f}},
                 {{0.4f, 0.5f}}},
        FillCase{"VerticalFromTop",
                 FillMethod::Vertical,
                 OriginVertical::Top,
                 true,
                 0.25f,
                 0.25f,
                 {{0.5f, 0.9f}},
                 {{0.5f, 0.5f}}},
        FillCase{"RadialQuarterFromTopClockwise",
                 FillMethod::Radial360,
                 Origin360::Top,
                 true,
                 0.25f,
                 0.25f,
                 {{0.75f, 0.75f}},
                 {{0.25f, 0.75f}, {0.75f, 0.25f}}},
        FillCase{"RadialEighthReachesTheCorner",
                 FillMethod::Radial360,
                 Origin360::Top,
                 true,
                 0.125f,
                 0.125f,
                 {{0.6f, 0.9f}},
                 {{0.9f, 0.6f}}},
        FillCase{"RadialHalfFromBottomCounterClockwise",
                 FillMethod::Radial360,
                 Origin360::Bottom,
                 false,
                 0.5f,
                 0.5f,
                 {{0.75f, 0.5f}},
                 {{0.25f, 0.5f}}},
        FillCase{"RadialFull",
                 FillMethod::Radial360,
                 Origin360::Top,
                 true,
                 1.0f,
                 1.0f,
                 {{0.1f, 0.1f}, {0.9f, 0.9f}},
                 {}},
        FillCase{"Radial90HalfAboutBottomLeft",
                 FillMethod::Radial90,
                 Origin90::BottomLeft,
                 true,
                 0.5f,
                 0.5f,
                 {{0.2f, 0.8f}},
                 {{0.8f, 0.2f}}},
        FillCase{"Radial180HalfFromBottom",
                 FillMethod::Radial180,
                 Origin180::Bottom,
                 true,
                 0.5f,
                 0.5f,
                 {{0.25f, 0.5f}},
                 {{0.75f, 0.5f}}},
        FillCase{"Empty", FillMethod::Radial360, Origin360::Top, true, 0.0f, 0.0f, {}, {{0.5f, 0.5f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFillAmount, IsClampedToUnitRange) {
    Image image;
    image.set_fillAmount(1.7f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 1);
    image.set_fillAmount(-0.2f);
    EXPECT_FLOAT_EQ(image.fillAmount(), 0);
}

}  // namespace
