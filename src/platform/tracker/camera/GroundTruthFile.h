#pragma once
// The true page and pose of each frame of a rendered sequence, written beside its frames as
// "groundtruth.json": {"frames": [{"frame": 0, "page": "Page1", "pose": [16 numbers, column-major,
// engine convention]}, {"frame": 1, "page": null}, ...]}.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class GroundTruthFile {
public:
    struct Frame {
        std::optional<std::string> page;
        Mat4 pose{1.0f};
    };
    static constexpr const char* kFileName = "groundtruth.json";

    // Throws std::runtime_error naming the file and JSON path.
    static std::vector<Frame> Read(const std::string& path);
    static void Write(const std::string& path, const std::vector<Frame>& frames);
};

}  // namespace arbook
