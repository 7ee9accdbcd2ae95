#pragma once
// Where the child's head points, and the gyroscope attitude a phone in a headset reports for it.
//
// Head angles are in degrees: yaw turns right, pitch looks up, roll tilts the head to the right;
// (0, 0, 0) looks straight ahead at the horizon. The attitude follows the phone API's sensor
// conventions: a right-handed quaternion that turns the device frame (x to the right of the
// screen as the app shows it, y up the screen, z out of the screen towards the viewer) into the
// world frame (x east, y north, z up). The camera components turn that attitude into the
// engine's left-handed camera rotation themselves; this is the one place that knows the phone's
// conventions.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

struct HeadPose {
    float yaw = 0;
    float pitch = 0;
    float roll = 0;

    // The attitude the phone's gyroscope reports while the head holds this pose, the back of the
    // phone (its camera) looking where the head looks, facing north at yaw 0.
    Quaternion ToAttitude() const;
};

// A scripted head: poses at times, linearly interpolated between them and held before the first
// and after the last.
class HeadPath {
public:
    struct Key {
        double time = 0;
        HeadPose pose;
    };

    // [{"time": 0, "yaw": 0, "pitch": 0, "roll": 0}, ...]: times ascending from 0, angles finite,
    // pitch within ±90 (missing angles are 0). Throws ContentError naming `file` and `at`.
    static HeadPath Read(const nlohmann::json& keys, const std::string& file, const std::string& at);

    explicit HeadPath(std::vector<Key> keys = {}) : keys_(std::move(keys)) {}
    bool empty() const { return keys_.empty(); }
    const std::vector<Key>& keys() const { return keys_; }
    HeadPose Sample(double time) const;

private:
    std::vector<Key> keys_;
};

}  // namespace arbook
