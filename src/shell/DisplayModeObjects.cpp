/*
 * Awake reads the mode through DisplayModeHooks and switches the two lists in opposite directions.
 */
#include "shell/DisplayModeObjects.h"

#include "platform/content/TypeRegistry.h"
#include "shell/DisplayModeHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(DisplayModeObjects, [](auto& t) {
    t.Field("handObjects", &DisplayModeObjects::handObjects);
    t.Field("headsetObjects", &DisplayModeObjects::headsetObjects);
});

// False while the hooks are unset, so the hand objects are then the ones shown.
bool DisplayModeObjects::InHeadset() {
    return DisplayModeHooks::IsStereo() && !DisplayModeHooks::MixedMode();
}

void DisplayModeObjects::Awake() {
    const bool headset = InHeadset();
    for (auto& o : handObjects)
        if (o) o->SetActive(!headset);
    for (auto& o : headsetObjects)
        if (o) o->SetActive(headset);
}

}  // namespace arbook
