#include "platform/ui/Text.h"

namespace arbook {

Text::Text() { set_color(Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1)); }

void Text::set_text(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    SetVerticesDirty();
}

void Text::PopulateMesh(UIGeometry& out) const { out = {}; }

}  // namespace arbook
