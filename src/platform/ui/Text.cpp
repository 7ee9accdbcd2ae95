/*
 * Holds a string with its layout settings and registers them for content. The element supplies no
 * geometry itself: CanvasDrawSource reads these values and has a TextMesh lay out the glyphs. A
 * new string marks the element dirty so that the layout is made again.
 */
#include "platform/ui/Text.h"

#include "platform/content/TypeRegistry.h"
namespace arbook {

ARBOOK_REGISTER_ENUM(FontStyle, {{"Normal", FontStyle::Normal},
                                 {"Bold", FontStyle::Bold},
                                 {"Italic", FontStyle::Italic},
                                 {"BoldAndItalic", FontStyle::BoldAndItalic}});
ARBOOK_REGISTER_ENUM(HorizontalWrapMode,
                     {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}});
ARBOOK_REGISTER_ENUM(VerticalWrapMode,
                     {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}});

ARBOOK_REGISTER_COMPONENT(Text, [](auto& t) {
    t.template Base<Graphic>();
    t.Property("text", &Text::text, &Text::set_text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("alignment", &Text::alignment);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("supportRichText", &Text::supportRichText);
    t.Field("horizontalOverflow", &Text::horizontalOverflow);
    t.Field("verticalOverflow", &Text::verticalOverflow);
    t.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    t.Field("font", &Text::font);
});

// Texts start dark grey, 50 / 255 or about 0.2 per channel, and opaque.
Text::Text() { set_color(Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1)); }

void Text::set_text(std::string t) {
    // Setting the same string again, as code run each frame may do, costs no new layout.
    if (t == text_) return;
    text_ = std::move(t);
    SetVerticesDirty();
}

// Clears whatever the caller passed in and adds nothing. CanvasDrawSource handles a Text before it
// would ask for this geometry.
void Text::PopulateMesh(UIGeometry& out) const { out = {}; }

}  // namespace arbook
