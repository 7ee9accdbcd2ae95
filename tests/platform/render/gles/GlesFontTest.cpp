/*
 * Checks font layout, wrapping and the load error on a bare GlesFont, then text drawn in a live
 * scene. The scene test renders a TextMesh and compares its lit pixels with the box around them,
 * which tells letter shapes from solid blocks. It then changes and destroys the object, following
 * the pixels and the device's text count.
 */
#include "platform/render/gles/GlesFont.h"

#include <gtest/gtest.h>

#include <sstream>

#include "GlesFixture.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gles/GlesError.h"

namespace arbook {
namespace {

using test::Frame;
using test::GlesFixture;

TEST(GlesFont, LaysOutLinesOfTheAskedHeightAroundTheAnchor) {
    GlesFont font;
    const auto one = font.LayOut("Hello", 1.0f, 1.0f, TextAnchor::MiddleCenter, TextAlignment::Center, Color(1));
    // Four corners a letter: 5 * 4 = 20 positions.
    ASSERT_EQ(one.positions.size(), 5u * 4u);
    EXPECT_NEAR(one.size.y, 1.0f, 1e-6f);
    EXPECT_GT(one.size.x, 1.5f);  // five letters are wider than a line is tall
    // The bounds start inside out, so the first point replaces both.
    Vec2 lo(1e9f), hi(-1e9f);
    for (auto& p : one.positions) lo = glm::min(lo, Vec2(p)), hi = glm::max(hi, Vec2(p));
    // The sum is twice the middle of the text, so 0.1 lets it sit 0.05 off the anchor.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 0.1f);  // centred
    EXPECT_GT(hi.y, 0.0f);
    EXPECT_LT(lo.y, 0.0f);
    const auto two = font.LayOut("Hello\nHello", 1.0f, 1.5f, TextAnchor::UpperLeft, TextAlignment::Left, Color(1));
    // One line height plus one step to the next line: 1.0 + 1.5 * 1.0 = 2.5.
    EXPECT_NEAR(two.size.y, 2.5f, 1e-6f);
    for (auto& p : two.positions) EXPECT_LE(p.y, 0.0f + 1e-6f);  // below the upper-left anchor
    // Spaces take room but draw nothing.
    EXPECT_EQ(font.LayOut("a b", 1, 1, TextAnchor::UpperLeft, TextAlignment::Left, Color(1)).positions.size(), 8u);
}

TEST(GlesFont, WrapsAtSpacesAndInsideWordsTooWideForTheBox) {
    GlesFont font;
    const float h = 10;
    const float oneTwo = font.Width("one two", h);
    EXPECT_GT(font.Width("one two three", h), oneTwo);
    struct Case {
        std::string text;
        float width;
        std::string wrapped;
    };
    // Widths are measured with the font itself, plus 0.01 so that rounding does not push an exact
    // fit over. The last case shows that a line break already in the text is kept.
    const Case cases[] = {
        {"one two three", oneTwo + 0.01f, "one two\nthree"},
        {"one two three", 1000, "one two three"},
        {"one\ntwo three", font.Width("two three", h) + 0.01f, "one\ntwo three"},
    };
    for (const auto& c : cases) EXPECT_EQ(font.Wrap(c.text, h, c.width), c.wrapped) << c.text;
    // A word alone wider than the box is cut between letters; every line fits.
    const std::string cut = font.Wrap("abcdefghijklmnop", h, font.Width("abcde", h) + 0.01f);
    EXPECT_NE(cut.find('\n'), std::string::npos);
    std::stringstream lines(cut);
    std::string all;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(font.Width(line, h), font.Width("abcde", h) + 0.01f) << line;
        all += line;
    }
    // Joining the lines gives back the word: the cuts lose no letter and add no hyphen.
    EXPECT_EQ(all, "abcdefghijklmnop");
}

TEST(GlesFont, NotAFontIsAnErrorNamingTheFile) {
    try {
        GlesFont font("/etc/hostname");
        FAIL() << "read a font from a text file";
    } catch (const GlesError& e) {
        EXPECT_STREQ(e.what(), "/etc/hostname: not a TrueType font");
    }
}

class GlesTextTest : public GlesFixture {};

TEST_F(GlesTextTest, ThreeDTextRendersGlyphShapesNotBoxes) {
    MakeCamera("Main Camera");
    auto* o = SceneObject::Create(*scene, "label");
    auto* text = o->AddComponent<TextMesh>();
    text->set_text("HA");
    text->set_anchor(TextAnchor::MiddleCenter);
    text->set_characterSize(0.5f);  // line height 0.65
    o->AddComponent<MeshRenderer>()->set_sharedMaterial(MakeMaterial("GUI/Text Shader", Colors::white));
    o->transform()->set_localScale(Vec3(6));
    const Frame f = Step();
    auto lit = [](test::Rgba p) { return p.r > 128; };
    const int on = f.Count(lit);
    // Guards the box check below. With nothing lit the inside-out bounds give -63 * -63 = 3969,
    // and 0 lit pixels would pass as less than 2778.
    ASSERT_GT(on, 40);
    int x0 = kSize, x1 = 0, y0 = kSize, y1 = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (lit(f.At(x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    const int box = (x1 - x0 + 1) * (y1 - y0 + 1);
    // Letters cover part of their box: the counters of H and A stay dark.
    EXPECT_LT(on, box * 7 / 10);
    EXPECT_EQ(device->textCount(), 1);

    text->set_text("HAHA");
    EXPECT_GT(Step().Count(lit), on);
    // The text count is read after one more frame, by which time the device must have let go of
    // the destroyed object's text.
    DestroyImmediate(o);
    Step();
    EXPECT_EQ(device->textCount(), 0);
}

}  // namespace
}  // namespace arbook
