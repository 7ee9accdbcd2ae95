/*
 * Registers the component with no fields, methods or checks.
 */
#include "fieldtrips/StarburstController.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(StarburstController, [](auto&) {});

}  // namespace arbook
