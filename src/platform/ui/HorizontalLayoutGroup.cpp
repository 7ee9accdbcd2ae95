/*
 * Registers the row layout with LayoutGroup as base, adding no fields.
 */
#include "platform/ui/HorizontalLayoutGroup.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(HorizontalLayoutGroup, [](auto& t) { t.template Base<LayoutGroup>(); });

}  // namespace arbook
