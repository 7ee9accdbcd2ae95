#pragma once
// The screen density of this phone, in dots per inch, kept under the preference "deviceDPI": from
// the cloud's "Devices" collection, else the packaged "/devices.json", else the display metrics
// on demand. The stereo rig asks it for the screen's physical size.

#include "platform/routines/Routine.h"

namespace arbook {

class DeviceInfoManager {
public:
    static constexpr const char* kDpiKey = "deviceDPI";

    // The stored density when there is one, else the mean of the display metrics' densities;
    // 0 when neither is known. Stores nothing.
    static float GetDPI();
    // In inches; 0 while no density is known.
    static float GetScreenPhysicalWidth();
    static float GetScreenPhysicalHeight();

    // Looks the model up in the cloud, then (when nothing is stored yet) in the packaged table.
    static Routine DownloadDeviceInfo();
    static Routine LoadFallbackDeviceInfo();
};

}  // namespace arbook
