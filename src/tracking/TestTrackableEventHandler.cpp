/*
 * Registers the component on top of its base's registration, adding no fields or methods.
 */
#include "tracking/TestTrackableEventHandler.h"

#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TestTrackableEventHandler,
                          [](auto& t) { t.template Base<ExtendedTrackableEventHandler>(); });

}  // namespace arbook
