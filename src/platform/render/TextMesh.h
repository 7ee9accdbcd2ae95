#pragma once
// 3D text drawn by the MeshRenderer on the same object.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace arbook {

class Mesh;

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class TextAlignment { Left, Center, Right };

class TextMesh final : public Component {
public:
    TextMesh();
    ~TextMesh() override;

    const std::string& text() const { return text_; }
    void set_text(std::string t);
    Color color() const { return color_; }
    void set_color(const Color& c);
    // 0 is the font's default size (13).
    int fontSize() const { return fontSize_; }
    void set_fontSize(int s);
    float characterSize() const { return characterSize_; }
    void set_characterSize(float s);
    TextAnchor anchor() const { return anchor_; }
    void set_anchor(TextAnchor a);
    TextAlignment alignment() const { return alignment_; }
    void set_alignment(TextAlignment a);
    float lineSpacing() const { return lineSpacing_; }
    void set_lineSpacing(float s);
    std::string font = "Arial";

    // One quad a visible character on a fixed-advance grid, with the colour in the vertex
    // colours and each character's cell of a 16 × 16 ASCII atlas in uv; rebuilt when a value
    // changes. A backend with real glyphs lays the text out itself from the values above.
    Mesh* layoutMesh() const;
    float lineHeight() const;

private:
    void Dirty() { dirty_ = true; }
    std::string text_ = "Hello World";
    Color color_{1, 1, 1, 1};
    int fontSize_ = 0;
    float characterSize_ = 1;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    float lineSpacing_ = 1;
    mutable std::unique_ptr<Mesh> mesh_;
    mutable bool dirty_ = true;
};

}  // namespace arbook
