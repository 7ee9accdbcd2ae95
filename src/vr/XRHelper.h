#pragma once
// The display mode of the whole run (mono, headset, mixed), chosen in the menus and kept in
// process-wide flags, and the switch of the phone's XR device.
//
//   mode      IsStereo  MixedMode  AR scene                          VR scenes
//   mono      false     false      one camera, full screen           mono rig
//   headset   true      false      AR camera into a texture, shown   stereo rig
//                                  by the stereo rig
//   mixed     true      true       one camera, full screen           stereo rig, headset warnings

#include <functional>

#include "platform/core/Component.h"
#include "platform/routines/Routine.h"

namespace arbook {

class XRHelper : public Component {
public:
    enum class XRMode { NONE = 0, CARDBOARD = 1 };

    static bool IsStereo() { return isStereo_; }
    static inline bool MixedMode = false;
    static void SetStereoMode(bool isStereo) { isStereo_ = isStereo; }
    static void SetMixedMode(bool isMixed) { MixedMode = isMixed; }

    // Switches the XR device ("Cardboard" or none) over the next frame, then calls `onSwitch`
    // (may be null); at once when the device asked for is already loaded.
    static void SetXRMode(XRMode xrMode, std::function<void()> onSwitch);

private:
    Routine Switch(XRMode xrMode, std::function<void()> onSwitch);

    static inline bool isStereo_ = false;
    static const bool hooked_;
};

}  // namespace arbook
