/*
 * Checks display and model values from the book's settings or from text before storing them in
 * DeviceInfo's static state. Both routes accept a density only if it is finite and above zero, and
 * a rejected value leaves the stored one as it was.
 */
#include "platform/device/DeviceInfo.h"

#include <cmath>
#include <cstdlib>

#include "platform/core/Log.h"

namespace arbook {

namespace {

bool Usable(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

void DeviceInfo::ApplySettings(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    if (auto it = settings.find("DeviceModel"); it != settings.end()) {
        if (it->is_string())
            set_deviceModel(it->get<std::string>());
        else
            Log::Error("Book settings: \"DeviceModel\" must be a string");
    }
    if (auto it = settings.find("DPI"); it != settings.end()) {
        // The type is tested before get, which throws when the JSON value is not a number.
        if (it->is_number() && Usable(it->get<double>())) {
            SetDisplayDensity(it->get<float>(), it->get<float>());
        } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
                   Usable((*it)[0].get<double>()) && Usable((*it)[1].get<double>())) {
            SetDisplayDensity((*it)[0].get<float>(), (*it)[1].get<float>());
        } else {
            Log::Error("Book settings: \"DPI\" must be a positive number or [xdpi, ydpi]");
        }
    }
}

std::string DeviceInfo::SetDisplayDensity(const std::string& text) {
    const char* p = text.c_str();
    char* end = nullptr;
    // strtod leaves end at the first character it did not use. "400x402" stops at the x with 400,
    // then reads 402 up to the terminator; "420" has no second part, so y keeps x's value.
    double x = std::strtod(p, &end);
    double y = x;
    bool ok = end != p;
    if (ok && *end == 'x') {
        const char* q = end + 1;
        y = std::strtod(q, &end);
        ok = end != q;
    }
    // Text left over after the last number is an error, so "420dpi" is refused.
    if (!ok || *end != '\0' || !Usable(x) || !Usable(y))
        return "expected a positive density such as 420, or XDPIxYDPI such as 400x402, got '" + text + "'";
    SetDisplayDensity(static_cast<float>(x), static_cast<float>(y));
    return {};
}

}  // namespace arbook
