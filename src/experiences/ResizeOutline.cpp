/*
 * Registers the marker component with no fields or methods for content to bind.
 */
#include "experiences/ResizeOutline.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ResizeOutline, [](auto&) {});

}  // namespace arbook
