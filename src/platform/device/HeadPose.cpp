#include "platform/device/HeadPose.h"

#include <algorithm>
#include <cmath>

#include "platform/content/ContentError.h"

namespace arbook {

namespace {

Quaternion AboutX(float degrees) { return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec3(1, 0, 0)); }
Quaternion AboutZ(float degrees) { return glm::angleAxis(degrees * Mathf::Deg2Rad, Vec3(0, 0, 1)); }

}  // namespace

Quaternion HeadPose::ToAttitude() const {
    // Upright in landscape with the screen towards the eyes, the device's y axis points up and
    // its z axis (out of the screen) south: a quarter turn about east. Pitch tilts the phone
    // about its own x axis, roll about its own z axis (clockwise as the viewer sees it), and yaw
    // turns the whole about the world's up axis, clockwise seen from above.
    return glm::normalize(AboutZ(-yaw) * AboutX(90.0f + pitch) * AboutZ(-roll));
}

HeadPath HeadPath::Read(const nlohmann::json& keys, const std::string& file, const std::string& at) {
    if (!keys.is_array() || keys.empty())
        throw ContentError(file, at,
                           "expected a non-empty array of {\"time\", \"yaw\", \"pitch\", \"roll\"}");
    std::vector<Key> out;
    for (size_t i = 0; i < keys.size(); ++i) {
        const nlohmann::json& k = keys[i];
        const std::string kat = at + "[" + std::to_string(i) + "]";
        if (!k.is_object())
            throw ContentError(file, kat, "expected {\"time\", \"yaw\", \"pitch\", \"roll\"}");
        for (auto it = k.begin(); it != k.end(); ++it)
            if (it.key() != "time" && it.key() != "yaw" && it.key() != "pitch" && it.key() != "roll")
                throw ContentError(file, kat + "." + it.key(), "unknown key (time, yaw, pitch, roll)");
        auto number = [&](const char* name, double fallback) {
            if (!k.contains(name)) return fallback;
            const nlohmann::json& v = k[name];
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                throw ContentError(file, kat + "." + name, "expected a number");
            return v.get<double>();
        };
        if (!k.contains("time"))
            throw ContentError(file, kat + ".time", "expected the key's time in seconds");
        Key key;
        key.time = number("time", 0);
        if (key.time < 0) throw ContentError(file, kat + ".time", "expected a time from 0");
        if (!out.empty() && key.time <= out.back().time)
            throw ContentError(file, kat + ".time", "expected a time after the previous key's");
        key.pose.yaw = static_cast<float>(number("yaw", 0));
        key.pose.pitch = static_cast<float>(number("pitch", 0));
        key.pose.roll = static_cast<float>(number("roll", 0));
        if (std::fabs(key.pose.pitch) > 90.0f)
            throw ContentError(file, kat + ".pitch", "expected degrees from -90 to 90");
        out.push_back(key);
    }
    return HeadPath(std::move(out));
}

HeadPose HeadPath::Sample(double time) const {
    if (keys_.empty()) return {};
    if (time <= keys_.front().time) return keys_.front().pose;
    if (time >= keys_.back().time) return keys_.back().pose;
    auto next =
        std::upper_bound(keys_.begin(), keys_.end(), time, [](double t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    const float t = static_cast<float>((time - a.time) / (b.time - a.time));
    return {Mathf::LerpUnclamped(a.pose.yaw, b.pose.yaw, t),
            Mathf::LerpUnclamped(a.pose.pitch, b.pose.pitch, t),
            Mathf::LerpUnclamped(a.pose.roll, b.pose.roll, t)};
}

}  // namespace arbook
