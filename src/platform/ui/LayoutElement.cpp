/*
 * Registers the layout fields under their names; the values are read in LayoutGroup.cpp, where
 * Children drops elements that ignore layout and Ask replaces negative sizes with fallbacks.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LayoutElement, [](auto& t) {
    t.Field("ignoreLayout", &LayoutElement::ignoreLayout);
    t.Field("minWidth", &LayoutElement::minWidth);
    t.Field("minHeight", &LayoutElement::minHeight);
    t.Field("preferredWidth", &LayoutElement::preferredWidth);
    t.Field("preferredHeight", &LayoutElement::preferredHeight);
    t.Field("flexibleWidth", &LayoutElement::flexibleWidth);
    t.Field("flexibleHeight", &LayoutElement::flexibleHeight);
});

}  // namespace arbook
