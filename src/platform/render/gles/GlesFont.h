#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

enum class TextAnchor;
enum class TextAlignment;

// A TrueType font baked into a glyph atlas with stb_truetype, and text laid out with it: real
// advances and kerning, lines of the requested height, anchored and aligned as TextMesh
// describes. Printable ASCII and Latin-1 are in the atlas; other characters are skipped.
class GlesFont {
public:
    static constexpr const char* DefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Glyphs are rasterised at this height in atlas pixels: big enough for a phone-sized label.
    static constexpr float BakePixelHeight = 48.0f;
    static constexpr int AtlasSize = 1024;

    // Throws GlesError naming the file when it cannot be read or is not a TrueType font.
    explicit GlesFont(const std::string& path = DefaultPath);
    ~GlesFont();

    struct Layout {
        std::vector<Vec3> positions;
        std::vector<Vec2> uvs;
        std::vector<Color> colors;
        std::vector<uint32_t> indices;
        Vec2 size{0};  // of the text block
    };
    // Quads facing -Z in the text's local space (x right, y up), clockwise front faces.
    Layout LayOut(const std::string& text, float lineHeight, float lineSpacing, TextAnchor anchor,
                  TextAlignment alignment, const Color& color) const;

    // The text with line breaks put in at spaces (inside words when a word alone is too wide) so
    // that no line is wider than `maxWidth` at `lineHeight`.
    std::string Wrap(const std::string& text, float lineHeight, float maxWidth) const;
    // Width of one line of text.
    float Width(const std::string& line, float lineHeight) const;

    // Coverage in alpha, rows top-down as baked (texture coordinate t runs down the atlas).
    const std::vector<uint8_t>& atlasRgba() const { return atlas_; }
    const std::string& path() const { return path_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<uint8_t> atlas_;
    std::string path_;
};

}  // namespace arbook
