/*
 * Registers the component with no fields, methods or checks.
 */
#include "fieldtrips/VRPolaroid.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(VRPolaroid, [](auto&) {});

}  // namespace arbook
