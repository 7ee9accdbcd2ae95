/*
 * Switches the XR device in a routine that runs on a throwaway scene object, and offers the stereo
 * and mixed flags to scenes and to the shell's hooks. SetXRMode creates the object and starts
 * Switch on it; Switch changes the device if needed, calls onSwitch and destroys the object.
 * Setting the flags does not switch the device, and switching the device does not set the flags.
 */
#include "vr/XRHelper.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/device/XRSettings.h"
#include "platform/routines/RoutineRunner.h"
#include "shell/DisplayModeHooks.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(XRHelper, [](auto& t) {
    // Scene controls may set the mode, as the menus do.
    t.Method("SetStereoMode", [](XRHelper&, bool stereo) { XRHelper::SetStereoMode(stereo); });
    t.Method("SetMixedMode", [](XRHelper&, bool mixed) { XRHelper::SetMixedMode(mixed); });
});

// The menus and the modules before this one set and read the mode through the shell's hooks.
const bool XRHelper::hooked_ = (DisplayModeHooks::setStereoMode = &XRHelper::SetStereoMode,
                                DisplayModeHooks::isStereo = &XRHelper::isStereo_,
                                DisplayModeHooks::mixedMode = &XRHelper::MixedMode, true);

void XRHelper::SetXRMode(XRMode xrMode, std::function<void()> onSwitch) {
    // The function is static and a routine needs a component to run on, so each call makes its own
    // holder.
    SceneObject* holder = SceneObject::Create("XRHelper");
    auto* helper = holder->AddComponent<XRHelper>();
    StartRoutine(helper, helper->Switch(xrMode, std::move(onSwitch)));
}

Routine XRHelper::Switch(XRMode xrMode, std::function<void()> onSwitch) {
    if (xrMode == XRMode::CARDBOARD) {
        if (!XRSettings::IsCardboard(XRSettings::loadedDeviceName())) {
            XRSettings::LoadDeviceByName("Cardboard");
            // The device is loaded first and enabled a frame later; the branch for no device keeps
            // the same order.
            co_await NextFrame{};
            XRSettings::set_enabled(true);
        }
    } else if (xrMode == XRMode::NONE) {
        if (!XRSettings::loadedDeviceName().empty()) {
            XRSettings::LoadDeviceByName("");
            co_await NextFrame{};
            XRSettings::set_enabled(false);
        }
    } else {
        co_await NextFrame{};
    }
    // Called while the helper still exists, since destroying the holder is the routine's last
    // step.
    if (onSwitch) onSwitch();
    Destroy(sceneObject());
}

}  // namespace arbook
