#pragma once
// What `arbook play` sets up for the VR half: the display mode the menus would have chosen, the
// headset's viewer profile from the book's settings, and the head that turns the gyroscope (the
// input script's "head" path, and the mouse in a window).

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/device/HeadPose.h"

namespace arbook {
class Engine;
}

namespace arbook::cli {

struct VrPlayOptions {
    std::string displayMode;  // mono, headset or mixed; empty leaves the mode as it is
    HeadPath head;
    bool rawGyro = false;  // the script sets the gyroscope's attitudes itself

    void AddOptions(CLI::App& app);
    // Sets the display mode and the XR device's settings for the run. Returns an error naming the
    // setting, or empty.
    std::string Apply(const nlohmann::json& bookSettings);
    // The input script's "head": [{"time", "yaw", "pitch", "roll"}, ...], if it has one.
    // Throws ContentError.
    void ReadHead(const nlohmann::json& script, const std::string& file);
    // The gyroscope of the run's engine follows the head (held still, looking ahead, without a
    // path), unless the script sets raw attitudes.
    void Start(Engine& engine) const;
};

}  // namespace arbook::cli
