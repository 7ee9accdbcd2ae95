#pragma once
// How the modules built before the VR module reach the display mode that XRHelper keeps: the menus
// set it, gaze and the page experiences read it. XRHelper points these at its own statics when its
// module loads; until then the mode reads as mono and setting it does nothing.
//
//   // XRHelper.cpp, at namespace scope:
//   const bool kHooked = (DisplayModeHooks::setStereoMode = &XRHelper::SetStereoMode,
//                         DisplayModeHooks::isStereo = &XRHelper::IsStereo,
//                         DisplayModeHooks::mixedMode = &XRHelper::MixedMode, true);

#include <functional>

namespace arbook {

class DisplayModeHooks {
public:
    static inline std::function<void(bool stereo)> setStereoMode;  // XRHelper.SetStereoMode
    static inline const bool* isStereo = nullptr;                    // XRHelper.IsStereo
    static inline bool* mixedMode = nullptr;                         // XRHelper.MixedMode

    static void SetStereoMode(bool stereo) {
        if (setStereoMode) setStereoMode(stereo);
    }
    static void SetMixedMode(bool mixed) {
        if (mixedMode) *mixedMode = mixed;
    }
    static bool IsStereo() { return isStereo && *isStereo; }
    static bool MixedMode() { return mixedMode && *mixedMode; }
};

}  // namespace arbook
