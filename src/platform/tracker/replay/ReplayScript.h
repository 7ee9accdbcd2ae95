#pragma once
// A replay tracker's script: what the tracker reports on each of its updates. Frames are counted
// from 0, the first update after the tracker is first started. A JSON file:
//   {"frames": [
//     {"frames": "0-29", "noState": true},                   no tracking state at all
//     {"frame": 30, "tracked": []},                          a state, nothing tracked
//     {"frames": [31, 90], "tracked": [{"name": "Page1", "id": "0",
//                                       "position": [0, 0, 0.4], "rotation": [-90, 0, 0]}]}]}
// Ranges are inclusive and may not overlap; frames no entry covers report nothing tracked.
// Positions are in scene units in the AR camera's frame, rotations are Euler degrees.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace arbook {

class ReplayScript {
public:
    struct Target {
        std::string name;
        std::string id;
        Vec3 position{0};
        Quaternion rotation{1, 0, 0, 0};
    };
    struct Entry {
        long first = 0;
        long last = 0;
        bool noState = false;
        std::vector<Target> tracked;
    };

    // Throws std::runtime_error "<file>: <json path>: <problem>" for a bad script.
    static ReplayScript Load(const std::string& path);
    static ReplayScript Parse(const std::string& text, const std::string& fileName);

    // The entry covering `frame`, or null.
    const Entry* Find(long frame) const;
    const std::vector<Entry>& entries() const { return entries_; }
    // The last frame any entry covers, or -1 for an empty script.
    long lastFrame() const { return entries_.empty() ? -1 : entries_.back().last; }

private:
    std::vector<Entry> entries_;  // sorted by first frame
};

}  // namespace arbook
