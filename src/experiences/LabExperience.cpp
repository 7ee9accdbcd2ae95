/*
 * Registers a component type without fields, methods or a base.
 */
#include "experiences/LabExperience.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(LabExperience, [](auto&) {});

}  // namespace arbook
