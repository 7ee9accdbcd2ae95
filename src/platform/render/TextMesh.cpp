/*
 * Lays text out as a mesh of quads on a grid of equally wide cells. Each setter stores its value
 * and marks the layout dirty; layoutMesh rebuilds the mesh on the next request and otherwise hands
 * back the cached one. The reflection entries go through the same setters, so a changed property
 * also leads to a rebuild, except for the font name, which is a plain field that the grid layout
 * does not read.
 */
#include "platform/render/TextMesh.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/render/Mesh.h"

namespace arbook {

// layoutMesh does arithmetic on these enumerators' order (three columns by three rows), so
// reordering them in the header would move the text.
ARBOOK_REGISTER_ENUM(TextAnchor, {{"UpperLeft", TextAnchor::UpperLeft},
                                  {"UpperCenter", TextAnchor::UpperCenter},
                                  {"UpperRight", TextAnchor::UpperRight},
                                  {"MiddleLeft", TextAnchor::MiddleLeft},
                                  {"MiddleCenter", TextAnchor::MiddleCenter},
                                  {"MiddleRight", TextAnchor::MiddleRight},
                                  {"LowerLeft", TextAnchor::LowerLeft},
                                  {"LowerCenter", TextAnchor::LowerCenter},
                                  {"LowerRight", TextAnchor::LowerRight}});
ARBOOK_REGISTER_ENUM(TextAlignment, {{"Left", TextAlignment::Left},
                                     {"Center", TextAlignment::Center},
                                     {"Right", TextAlignment::Right}});

ARBOOK_REGISTER_COMPONENT(TextMesh, [](auto& t) {
    t.Property("text", &TextMesh::text, &TextMesh::set_text);
    t.Property("color", &TextMesh::color, &TextMesh::set_color);
    t.Property("fontSize", &TextMesh::fontSize, &TextMesh::set_fontSize);
    t.Property("characterSize", &TextMesh::characterSize, &TextMesh::set_characterSize);
    t.Property("anchor", &TextMesh::anchor, &TextMesh::set_anchor);
    t.Property("alignment", &TextMesh::alignment, &TextMesh::set_alignment);
    t.Property("lineSpacing", &TextMesh::lineSpacing, &TextMesh::set_lineSpacing);
    t.Field("font", &TextMesh::font);
});

namespace {
constexpr int kDefaultFontSize = 13;
constexpr float kAdvance = 0.6f;  // of the line height; a typical sans-serif average
}  // namespace

TextMesh::TextMesh() = default;
// Defined here, where Mesh is a complete type: the header only forward-declares it, and the
// unique_ptr needs the full type to delete it.
TextMesh::~TextMesh() = default;

void TextMesh::set_text(std::string t) { text_ = std::move(t), Dirty(); }
void TextMesh::set_color(const Color& c) { color_ = c, Dirty(); }
// Negative sizes become 0, which lineHeight reads as the default size.
void TextMesh::set_fontSize(int s) { fontSize_ = std::max(s, 0), Dirty(); }
void TextMesh::set_characterSize(float s) { characterSize_ = s, Dirty(); }
void TextMesh::set_anchor(TextAnchor a) { anchor_ = a, Dirty(); }
void TextMesh::set_alignment(TextAlignment a) { alignment_ = a, Dirty(); }
void TextMesh::set_lineSpacing(float s) { lineSpacing_ = s, Dirty(); }

// With characterSize 1 and fontSize 0 this is 1 * 0.1 * 13 = 1.3 units.
float TextMesh::lineHeight() const {
    return characterSize_ * 0.1f * float(fontSize_ > 0 ? fontSize_ : kDefaultFontSize);
}

// The mesh stays owned by this component and is refilled in place, so the returned pointer remains
// the same for the component's life.
Mesh* TextMesh::layoutMesh() const {
    if (!mesh_) mesh_ = std::make_unique<Mesh>("TextMesh");
    if (!dirty_) return mesh_.get();
    dirty_ = false;

    std::vector<std::string> lines;
    std::stringstream in(text_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // getline gives no empty line after a final newline, so "a\n" would count as one line; this
    // adds the second.
    if (!text_.empty() && text_.back() == '\n') lines.emplace_back();

    const float h = lineHeight(), step = h * lineSpacing_, adv = h * kAdvance;
    size_t widest = 0;
    for (auto& l : lines) widest = std::max(widest, l.size());
    const float blockW = float(widest) * adv;
    // The last line adds only its own height, the ones before it a full step: three lines of 1.3
    // at spacing 1 make 3.9.
    const float blockH = lines.empty() ? 0 : h + step * float(lines.size() - 1);
    // MiddleRight is 5, so column 2 and row 1: the block starts a full width left of the origin
    // and half its height above it.
    const int col = int(anchor_) % 3, row = int(anchor_) / 3;
    const float left = -blockW * 0.5f * float(col);
    const float top = blockH * 0.5f * float(row);

    std::vector<Vec3> v;
    std::vector<Vec2> uv;
    std::vector<Color> c;
    std::vector<int> tris;
    for (size_t li = 0; li < lines.size(); ++li) {
        const std::string& line = lines[li];
        const float lineW = float(line.size()) * adv;
        // Left, Center and Right are 0, 1 and 2, so a shorter line is shifted by none, half or all
        // of the spare width.
        const float x0 = left + (blockW - lineW) * 0.5f * float(int(alignment_));
        const float yTop = top - step * float(li);
        for (size_t i = 0; i < line.size(); ++i) {
            const unsigned char ch = static_cast<unsigned char>(line[i]);
            // Blanks get no quad but still take up their cell, since x comes from the index i.
            if (ch == ' ' || ch == '\t') continue;
            const float x = x0 + adv * float(i);
            const int base = int(v.size());
            v.insert(v.end(), {Vec3(x, yTop - h, 0), Vec3(x, yTop, 0), Vec3(x + adv, yTop, 0),
                               Vec3(x + adv, yTop - h, 0)});
            // 'A' is 65, so column 1 and row 4 from the top: u = 1/16 and v = (15 - 4)/16 = 11/16,
            // the cell's lower edge.
            const float u = float(ch % 16) / 16.0f, w = float(15 - ch / 16 % 16) / 16.0f, d = 1.0f / 16.0f;
            uv.insert(uv.end(), {Vec2(u, w), Vec2(u, w + d), Vec2(u + d, w + d), Vec2(u + d, w)});
            c.insert(c.end(), 4, color_);
            // Corners go bottom-left, top-left, top-right, bottom-right, so both triangles wind
            // clockwise with x to the right and y up.
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    mesh_->Clear();
    mesh_->set_vertices(std::move(v));
    mesh_->set_uv(std::move(uv));
    mesh_->set_colors(std::move(c));
    mesh_->set_triangles(std::move(tris));
    return mesh_.get();
}

}  // namespace arbook
