/*
 * Registers TweenPath as a component and exposes its points to content.
 */
#include "platform/tween/TweenPath.h"

#include "platform/content/TypeRegistry.h"

ARBOOK_REGISTER_COMPONENT(arbook::TweenPath, [](auto& t) { t.Field("points", &arbook::TweenPath::points); });
