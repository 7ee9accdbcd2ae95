#pragma once
// What the phone tells about itself: its model string and its display metrics. On this host the
// values come from the book's settings or the command line (`--device-model`, `--dpi`).

#include <nlohmann/json.hpp>
#include <string>

namespace arbook {

class DeviceInfo {
public:
    static const std::string& deviceModel() { return model_; }
    static void set_deviceModel(std::string m) { model_ = std::move(m); }
    // Display metrics: horizontal and vertical pixel densities (dots per inch).
    static float xdpi() { return xdpi_; }
    static float ydpi() { return ydpi_; }
    static void SetDisplayDensity(float xdpi, float ydpi) {
        xdpi_ = xdpi;
        ydpi_ = ydpi;
    }
    // Whether the display metrics can be read at all (false models a host without the bridge).
    static bool displayMetricsAvailable() { return metricsAvailable_; }
    static void set_displayMetricsAvailable(bool v) { metricsAvailable_ = v; }
    // The book's "settings": "DeviceModel" (text) and "DPI" (a number, or [xdpi, ydpi]). A value
    // of the wrong kind is logged and ignored.
    static void ApplySettings(const nlohmann::json& settings);
    // "420" or "400x402" (xdpi x ydpi), as `--dpi` takes it. Returns an error text, empty when set.
    static std::string SetDisplayDensity(const std::string& text);

    static void Reset() {
        model_ = "arbook host";
        xdpi_ = ydpi_ = 320.0f;
        metricsAvailable_ = true;
    }

private:
    static inline std::string model_ = "arbook host";
    static inline float xdpi_ = 320.0f;
    static inline float ydpi_ = 320.0f;
    static inline bool metricsAvailable_ = true;
};

}  // namespace arbook
