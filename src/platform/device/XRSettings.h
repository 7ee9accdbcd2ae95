#pragma once
// The phone's XR device layer: a device loaded by name ("Cardboard", or the empty name for none)
// and XR rendering switched on or off. As on the phone, a load takes effect between frames: the
// device asked for is the loaded one from the next frame's device refresh on. XR rendering draws
// only while a device is loaded. The viewer profile describes the headset's lenses.

#include <nlohmann/json.hpp>
#include <string>

namespace arbook {

// The lenses of a phone headset: a radial distortion r' = r (1 + k1 r² + k2 r⁴) in tangent
// units, and the vertical field of view each eye is drawn with. The default is the first
// cardboard viewer's.
struct ViewerProfile {
    float k1 = 0.441f;
    float k2 = 0.156f;
    float fieldOfView = 80.0f;  // degrees
    bool operator==(const ViewerProfile&) const = default;

    static constexpr float kMinFieldOfView = 20.0f;
    static constexpr float kMaxFieldOfView = 160.0f;

    // The book's settings' "ViewerProfile": {"k1", "k2", "fieldOfView"} (keys absent keep the
    // default). Returns the problem, naming the setting, or empty; `out` changes only when valid.
    static std::string FromSettings(const nlohmann::json& settings, ViewerProfile& out);
};

class XRSettings {
public:
    static const std::string& loadedDeviceName() { return loaded_; }
    // Loads the device from the next frame on (at once when no engine runs).
    static void LoadDeviceByName(const std::string& name);
    static bool enabled() { return enabled_; }
    static void set_enabled(bool on) { enabled_ = on; }
    // A device is loaded and XR rendering is on.
    static bool isDeviceActive() { return enabled_ && !loaded_.empty(); }
    // The loaded device is the phone headset viewer (names compare without case).
    static bool IsCardboard(const std::string& name);

    static const ViewerProfile& viewerProfile() { return profile_; }
    static void set_viewerProfile(const ViewerProfile& p) { profile_ = p; }

    // The device refresh of each frame applies a load asked for before it.
    static void Refresh();
    static void Reset();

private:
    static inline std::string loaded_;
    static inline std::string pending_;
    static inline bool hasPending_ = false;
    static inline bool enabled_ = false;
    static inline ViewerProfile profile_;
};

}  // namespace arbook
