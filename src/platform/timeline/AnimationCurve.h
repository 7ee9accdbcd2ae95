#pragma once
// A keyframed float curve. In content:
//   {"keys": [[0, 0], [1, 2.5]], "interpolation": "linear" | "smooth" | "constant"}
// or keys as {"time": t, "value": v, "in": slope, "out": slope} for authored tangents (Hermite).
// Before the first key it holds the first value, after the last the last.

#include <vector>

#include "platform/timeline/JsonCursor.h"

namespace arbook {

class AnimationCurve {
public:
    enum class Interpolation { Linear, Smooth, Constant };
    struct Key {
        float time = 0;
        float value = 0;
        float inTangent = 0;
        float outTangent = 0;
    };

    AnimationCurve() = default;
    AnimationCurve(std::vector<Key> keys, Interpolation interpolation);

    // Fails naming the file and the JSON path on a malformed curve (keys out of time order too).
    static AnimationCurve Read(const JsonCursor& curve);

    float Evaluate(float time) const;
    float startTime() const { return keys_.empty() ? 0 : keys_.front().time; }
    float endTime() const { return keys_.empty() ? 0 : keys_.back().time; }
    const std::vector<Key>& keys() const { return keys_; }

private:
    void AutoTangents(const std::vector<bool>& given);
    std::vector<Key> keys_;
    Interpolation interpolation_ = Interpolation::Linear;
    std::vector<bool> hermite_;  // per span: tangents apply (smooth or authored)
};

}  // namespace arbook
