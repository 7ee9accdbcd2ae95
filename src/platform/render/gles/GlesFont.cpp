/*
 * Turns a TrueType font into one RGBA glyph atlas and text strings into textured quads that sample
 * it. The constructor loads the file, packs the glyphs and keeps their metrics in baked pixels;
 * measuring, wrapping and layout then read those metrics and scale them to the caller's line
 * height. Wrapping decides its breaks with the same measurement that callers can ask for, and its
 * output is plain text with newlines that layout can split again. Strings are UTF-8, and
 * characters outside the baked range take no space and get no quad.
 */
#include "platform/render/gles/GlesFont.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/render/TextMesh.h"
#include "platform/render/gles/GlesError.h"

namespace arbook {

namespace {

// Also the offset into the packed glyph table: 'A' is 65, so its entry is 65 - 32 = 33. Control
// characters such as tab fall below it and have no glyph.
constexpr int kFirst = 32;
constexpr int kCount = 224;  // 32..255: ASCII and Latin-1

// UTF-8 to code points; malformed bytes are skipped.
std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the sequence length. A stray continuation byte gives 0 and is
        // skipped alone, so decoding resumes at the next byte.
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            ++i;
            continue;
        }
        // The mask drops the length bits of the lead byte, then each further byte adds six bits.
        // For C3 A9, n is 2: C3 & 1F = 3, and 3 * 64 + 29 (hex) is 233, é.
        uint32_t cp = n == 1 ? c : c & (0xff >> (n + 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += n;
    }
    return out;
}

}  // namespace

struct GlesFont::Impl {
    // The font info points into these bytes instead of copying them, so they must stay unchanged
    // for as long as the font is used.
    std::vector<uint8_t> ttf;
    stbtt_fontinfo info{};
    stbtt_packedchar chars[kCount]{};
    float ascent = 0, descent = 0;  // in baked pixels
    float scale = 0;                // font units to baked pixels
};

GlesFont::GlesFont(const std::string& path) : impl_(std::make_unique<Impl>()), path_(path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw GlesError(path + ": the font cannot be opened");
    impl_->ttf.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // The size is checked first because the stb calls read the header without knowing how long the
    // buffer is.
    if (impl_->ttf.size() < 12 || !stbtt_InitFont(&impl_->info, impl_->ttf.data(), stbtt_GetFontOffsetForIndex(impl_->ttf.data(), 0)))
        throw GlesError(path + ": not a TrueType font");
    std::vector<uint8_t> alpha(static_cast<size_t>(AtlasSize) * AtlasSize);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, alpha.data(), AtlasSize, AtlasSize, 0, 1, nullptr))
        throw GlesError(path + ": cannot start the glyph atlas");
    // Must come before the range is packed. Glyphs take twice the atlas pixels each way for
    // smoother sampling, while their offsets and advances stay in unscaled baked pixels.
    stbtt_PackSetOversampling(&pack, 2, 2);
    const int ok = stbtt_PackFontRange(&pack, impl_->ttf.data(), 0, BakePixelHeight, kFirst, kCount, impl_->chars);
    stbtt_PackEnd(&pack);
    if (!ok) throw GlesError(path + ": the glyphs do not fit the atlas");
    // The same pixel height as the packing, so that kerning and vertical metrics, which stb
    // returns in font units, match the packed advances.
    impl_->scale = stbtt_ScaleForPixelHeight(&impl_->info, BakePixelHeight);
    int a = 0, d = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &a, &d, &gap);
    impl_->ascent = a * impl_->scale;
    // Negative for a font that reaches below the baseline, which is why the line box is ascent
    // minus descent.
    impl_->descent = d * impl_->scale;
    atlas_.resize(alpha.size() * 4);
    for (size_t i = 0; i < alpha.size(); ++i) {
        // White everywhere with coverage in alpha, so a vertex colour can tint the glyph and
        // filtered edges do not darken.
        atlas_[i * 4] = atlas_[i * 4 + 1] = atlas_[i * 4 + 2] = 255;
        atlas_[i * 4 + 3] = alpha[i];
    }
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
GlesFont::~GlesFont() = default;

float GlesFont::Width(const std::string& line, float lineHeight) const {
    const std::vector<uint32_t> cps = Decode(line);
    const float unit = lineHeight / (impl_->ascent - impl_->descent);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        if (cps[i] < kFirst || cps[i] >= kFirst + kCount) continue;
        w += impl_->chars[cps[i] - kFirst].xadvance;
        // Kerning is in font units and needs the scale; the advance above is already in baked
        // pixels.
        if (i + 1 < cps.size()) w += impl_->scale * stbtt_GetCodepointKernAdvance(&impl_->info, int(cps[i]), int(cps[i + 1]));
    }
    return w * unit;
}

std::string GlesFont::Wrap(const std::string& text, float lineHeight, float maxWidth) const {
    std::string out;
    std::stringstream paragraphs(text);
    bool firstParagraph = true;
    for (std::string para; std::getline(paragraphs, para);) {
        if (!firstParagraph) out += '\n';
        firstParagraph = false;
        std::string line;
        std::stringstream words(para);
        for (std::string word; words >> word;) {
            const std::string candidate = line.empty() ? word : line + ' ' + word;
            // An empty line takes the word even when it is too wide, and the loop below then
            // breaks it.
            if (Width(candidate, lineHeight) <= maxWidth || line.empty()) {
                line = candidate;
            } else {
                out += line + '\n';
                line = word;
            }
            // A word wider than the box alone is broken between characters (at UTF-8 boundaries).
            while (Width(line, lineHeight) > maxWidth && line.size() > 1) {
                size_t cut = line.size();
                while (cut > 1 && Width(line.substr(0, cut), lineHeight) > maxWidth) {
                    // Steps back while the remainder would begin with a continuation byte. In "aé"
                    // (3 bytes) cut goes from 3 past 2 to 1, leaving é whole.
                    do --cut;
                    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80);
                }
                out += line.substr(0, cut) + '\n';
                // The remainder stays as the current line, so it is measured again and later words
                // can still join it.
                line = line.substr(cut);
            }
        }
        out += line;
    }
    // getline does not report an empty last line after a final newline, so it is put back here.
    if (!text.empty() && text.back() == '\n') out += '\n';
    return out;
}

GlesFont::Layout GlesFont::LayOut(const std::string& text, float lineHeight, float lineSpacing, TextAnchor anchor,
                                  TextAlignment alignment, const Color& color) const {
    Layout out;
    std::vector<std::vector<uint32_t>> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) lines.push_back(Decode(line));
    if (!text.empty() && text.back() == '\n') lines.emplace_back();
    if (lines.empty()) return out;

    // One baked pixel in the text's units: the line box spans ascent to descent.
    const float unit = lineHeight / (impl_->ascent - impl_->descent);
    auto glyph = [&](uint32_t cp) -> const stbtt_packedchar* {
        return cp >= kFirst && cp < kFirst + kCount ? &impl_->chars[cp - kFirst] : nullptr;
    };
    // Has to add up the same advances and kerning as the pen below, or centred and right-aligned
    // lines would be misplaced.
    auto width = [&](const std::vector<uint32_t>& line) {
        float w = 0;
        for (size_t i = 0; i < line.size(); ++i)
            if (auto* g = glyph(line[i])) {
                w += g->xadvance;
                if (i + 1 < line.size())
                    w += impl_->scale * stbtt_GetCodepointKernAdvance(&impl_->info, int(line[i]), int(line[i + 1]));
            }
        return w * unit;
    };
    float blockW = 0;
    for (auto& l : lines) blockW = std::max(blockW, width(l));
    const float step = lineHeight * lineSpacing;
    // Spacing counts only between lines: three lines of height 2 at spacing 1.5 give 2 + 3 * 2 =
    // 8.
    const float blockH = lineHeight + step * float(lines.size() - 1);
    out.size = Vec2(blockW, blockH);
    // The anchor's value is read as a 3 by 3 grid, row by row from the top left. Value 4 gives
    // column 1 and row 1, so a 10 by 4 block starts at left -5, top 2, centred on the origin.
    const int col = int(anchor) % 3, row = int(anchor) / 3;
    const float left = -blockW * 0.5f * float(col);
    const float top = blockH * 0.5f * float(row);
    const float inv = 1.0f / AtlasSize;
    for (size_t li = 0; li < lines.size(); ++li) {
        const auto& line = lines[li];
        float pen = left + (blockW - width(line)) * 0.5f * float(int(alignment));
        const float baseline = top - step * float(li) - impl_->ascent * unit;
        for (size_t i = 0; i < line.size(); ++i) {
            const stbtt_packedchar* g = glyph(line[i]);
            if (!g) continue;
            // A glyph without an outline, such as a space, gets no quad but still moves the pen.
            if (g->x1 > g->x0 && g->y1 > g->y0 && !stbtt_IsGlyphEmpty(&impl_->info, stbtt_FindGlyphIndex(&impl_->info, int(line[i])))) {
                // Offsets are in baked pixels, y down from the baseline.
                const float x0 = pen + g->xoff * unit, x1 = pen + g->xoff2 * unit;
                const float y0 = baseline - g->yoff2 * unit, y1 = baseline - g->yoff * unit;
                const float s0 = g->x0 * inv, s1 = g->x1 * inv, t0 = g->y0 * inv, t1 = g->y1 * inv;
                const uint32_t base = static_cast<uint32_t>(out.positions.size());
                out.positions.insert(out.positions.end(), {Vec3(x0, y0, 0), Vec3(x0, y1, 0), Vec3(x1, y1, 0), Vec3(x1, y0, 0)});
                // The lower vertices take t1 because atlas rows run downwards while the text's y
                // runs up.
                out.uvs.insert(out.uvs.end(), {Vec2(s0, t1), Vec2(s0, t0), Vec2(s1, t0), Vec2(s1, t1)});
                out.colors.insert(out.colors.end(), 4, color);
                out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            pen += g->xadvance * unit;
            if (i + 1 < line.size())
                pen += impl_->scale * stbtt_GetCodepointKernAdvance(&impl_->info, int(line[i]), int(line[i + 1])) * unit;
        }
    }
    return out;
}

}  // namespace arbook
