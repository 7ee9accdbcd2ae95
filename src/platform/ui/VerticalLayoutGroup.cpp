/*
 * Registers the vertical layout group for content, with LayoutGroup's fields only.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VerticalLayoutGroup, [](auto& t) { t.template Base<LayoutGroup>(); });

}  // namespace arbook
