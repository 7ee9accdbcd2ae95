#pragma once

#include <string>

#include "platform/render/TextMesh.h"
#include "platform/ui/Graphic.h"

namespace arbook {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A string in the element's rectangle. Glyphs are laid out by the backend from these values.
class Text final : public Graphic {
public:
    Text();

    const std::string& text() const { return text_; }
    void set_text(std::string t);
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    bool supportRichText = true;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    std::string font = "Arial";

    // The rectangle, so a backend knows the layout box; a text adds no quad of its own.
    void PopulateMesh(UIGeometry& out) const override;

private:
    std::string text_;
};

}  // namespace arbook
