/*
 * Evaluates a float curve from keys in time order, each span being constant, linear or a Hermite
 * spline. Reading or constructing a curve ends in a pass that fills in missing tangents and marks
 * the spans that use them. Evaluation relies on those marks, so one curve can mix straight spans
 * with spans shaped by authored tangents.
 */
#include "platform/timeline/AnimationCurve.h"

#include <algorithm>

namespace arbook {

// The keys must already be in time order, which is not checked here. Tangents in them have no
// effect: smooth mode computes its own and the other modes do not use them.
AnimationCurve::AnimationCurve(std::vector<Key> keys, Interpolation interpolation)
    : keys_(std::move(keys)), interpolation_(interpolation) {
    AutoTangents(std::vector<bool>(keys_.size(), false));
}

// `given` has one flag per key, true where the tangents were authored and must be kept.
void AnimationCurve::AutoTangents(const std::vector<bool>& given) {
    const size_t n = keys_.size();
    hermite_.assign(n > 0 ? n - 1 : 0, interpolation_ == Interpolation::Smooth);
    for (size_t i = 0; i < n; ++i) {
        if (given[i]) {
            // An authored key turns both spans it touches into splines, even in a linear or
            // constant curve. A neighbour without tangents then joins with slope 0.
            if (i > 0) hermite_[i - 1] = true;
            if (i + 1 < n) hermite_[i] = true;
            continue;
        }
        if (interpolation_ != Interpolation::Smooth) continue;
        // Interior keys take the slope of their neighbours; the ends ease in and out flat.
        float slope = 0;
        if (i > 0 && i + 1 < n) {
            // For keys (0, 0), (1, 1), (3, 2) the middle slope is (2 - 0) / (3 - 0), about 0.67.
            // Neighbours at the same time give 0 instead of a division by zero.
            float dt = keys_[i + 1].time - keys_[i - 1].time;
            slope = dt > 0 ? (keys_[i + 1].value - keys_[i - 1].value) / dt : 0;
        }
        keys_[i].inTangent = keys_[i].outTangent = slope;
    }
}

AnimationCurve AnimationCurve::Read(const JsonCursor& c) {
    // "path" and "property" are let through because a clip's curve entry holds its binding and its
    // curve in one object.
    c.AllowKeys({"keys", "interpolation", "path", "property"});
    std::string mode = c.String("interpolation", "linear");
    AnimationCurve curve;
    if (mode == "linear")
        curve.interpolation_ = Interpolation::Linear;
    else if (mode == "smooth")
        curve.interpolation_ = Interpolation::Smooth;
    else if (mode == "constant")
        curve.interpolation_ = Interpolation::Constant;
    else
        c["interpolation"].Fail("unknown interpolation \"" + mode + "\" (linear, smooth, constant)");
    JsonCursor keys = c["keys"];
    keys.ExpectArray();
    if (keys.size() == 0) keys.Fail("a curve needs at least one key");
    std::vector<bool> given;
    for (size_t i = 0; i < keys.size(); ++i) {
        JsonCursor k = keys[i];
        Key key;
        bool tangents = false;
        if (k.value().is_array()) {
            if (k.size() != 2) k.Fail("a key is [time, value]");
            key.time = static_cast<float>(k[0].Number());
            key.value = static_cast<float>(k[1].Number());
        } else {
            k.AllowKeys({"time", "value", "in", "out"});
            key.time = static_cast<float>(k["time"].Number());
            key.value = static_cast<float>(k["value"].Number());
            tangents = k.Has("in") || k.Has("out");
            key.inTangent = static_cast<float>(k.Number("in", 0));
            // "in" alone serves both sides; "out" alone leaves the in-tangent at 0.
            key.outTangent = static_cast<float>(k.Number("out", key.inTangent));
        }
        // Equal times are allowed and make a jump: between other keys, [1, 0] and [1, 5] lead up
        // to 0 and give 5 from time 1 on.
        if (!curve.keys_.empty() && key.time < curve.keys_.back().time) k.Fail("keys must be in time order");
        curve.keys_.push_back(key);
        given.push_back(tangents);
    }
    curve.AutoTangents(given);
    return curve;
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // Finds the first key after t, so the one before it starts the span; the checks above ensure
    // that both exist.
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float v, const Key& k) { return v < k.time; });
    const size_t i = static_cast<size_t>(it - keys_.begin()) - 1;
    const Key& a = keys_[i];
    const Key& b = keys_[i + 1];
    if (interpolation_ == Interpolation::Constant && !hermite_[i]) return a.value;
    const float span = b.time - a.time;
    if (span <= 0) return b.value;
    const float u = (t - a.time) / span;
    if (!hermite_[i]) return a.value + (b.value - a.value) * u;
    // The Hermite basis, with slopes scaled by the span because u runs from 0 to 1. From (0, 0) to
    // (1, 1) with flat ends, t = 0.25 gives about 0.156.
    const float u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * span * a.outTangent +
           (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * span * b.inTangent;
}

}  // namespace arbook
