/*
 * Sets the screen to never sleep when the component starts, and registers no fields or methods.
 */
#include "shell/ScreenSleepControl.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Screen.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ScreenSleepControl, [](auto&) {});

void ScreenSleepControl::Start() { Screen::set_sleepTimeout(SleepTimeout::NeverSleep); }

}  // namespace arbook
