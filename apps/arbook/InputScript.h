#pragma once
// The --input script of `arbook play`: per-frame touches, gyroscope, focus and pause events, and
// UI input (texts typed into fields, buttons pressed).

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace arbook::cli {

// One frame's entry of the --input script. Touches last for that frame only; the gyroscope keeps
// its last attitude; focus and pause are events raised before the frame.
struct FrameInput {
    std::vector<Touch> touches;
    bool hasGyro = false;
    Quaternion gyro{1, 0, 0, 0};
    int focus = -1;  // -1: no change
    int pause = -1;
    // UI, after the touches: texts typed into input fields, then buttons pressed (objects by path).
    std::vector<std::pair<std::string, std::string>> typed;
    std::vector<std::string> pressed;
    double waitSeconds = 0;  // wall time given to asynchronous work (cloud requests) before the frame
    // What the user answers to permission requests from this frame on (as --permissions takes it).
    std::string permissions;
    // UI elements tapped with a finger at their centre: down this frame, up a few frames later.
    std::vector<std::string> tapped;
};

// Both throw ContentError naming the file and the JSON path.
std::map<long, FrameInput> ReadInputScript(const std::string& path);
std::map<long, FrameInput> ParseInputScript(const nlohmann::json& doc, const std::string& file);

}  // namespace arbook::cli
