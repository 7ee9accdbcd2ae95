#pragma once
// A particle setting that is a number: a constant, random between two constants, a curve over
// the particle's life (or the system's duration), or random between two curves. Every mode is
// scaled by `multiplier`, so code can scale a setting without knowing how it was authored.
//
// In content:
//   5                                            constant
//   [2, 5]                                       random between two constants
//   {"curve": [[0, 1], [1, 0]], "multiplier": 2} a curve of [time, value] keys over 0..1
//   {"curve": {"keys": [[0, 0], [0.5, 1], [1, 0]], "interpolation": "smooth"}}
//   {"min": [[0, 0], [1, 1]], "max": [[0, 1], [1, 2]]}   random between two curves

#include <vector>

#include "platform/content/FieldCodec.h"

namespace arbook {

// Keys of [time, value] in time order; linear or smooth (Catmull-Rom) between them, the first
// value before the first key and the last after the last.
class ParticleCurve {
public:
    struct Key {
        float time = 0;
        float value = 0;
    };
    ParticleCurve() = default;
    ParticleCurve(std::vector<Key> keys, bool smooth = false) : keys_(std::move(keys)), smooth_(smooth) {}

    float Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }
    bool smooth() const { return smooth_; }
    float minValue() const;
    float maxValue() const;

private:
    std::vector<Key> keys_;
    bool smooth_ = false;
};

class MinMaxCurve {
public:
    enum class Mode { Constant, TwoConstants, Curve, TwoCurves };

    MinMaxCurve() = default;
    MinMaxCurve(float constant) : constantMax_(constant) {}
    static MinMaxCurve Between(float min, float max);
    static MinMaxCurve Over(ParticleCurve curve, float multiplier = 1);
    static MinMaxCurve BetweenCurves(ParticleCurve min, ParticleCurve max, float multiplier = 1);

    Mode mode() const { return mode_; }
    // `t` is 0..1 along the life or duration; `random` is 0..1, fixed per particle for its life.
    float Evaluate(float t, float random) const {
        switch (mode_) {
            case Mode::Constant:
                return constantMax_ * multiplier;
            case Mode::TwoConstants:
                return (constantMin_ + (constantMax_ - constantMin_) * random) * multiplier;
            case Mode::Curve:
                return curveMax_.Evaluate(t) * multiplier;
            case Mode::TwoCurves: {
                const float a = curveMin_.Evaluate(t), b = curveMax_.Evaluate(t);
                return (a + (b - a) * random) * multiplier;
            }
        }
        return 0;
    }
    // The smallest and largest values it can take (multiplier applied).
    float minValue() const;
    float maxValue() const;
    bool isConstant() const { return mode_ == Mode::Constant; }
    // Limits every value it can take to lo..hi (multiplier applied).
    void Clamp(float lo, float hi);

    float constant() const { return constantMax_; }
    float constantMin() const { return constantMin_; }
    float constantMax() const { return constantMax_; }
    const ParticleCurve& curveMin() const { return curveMin_; }
    const ParticleCurve& curveMax() const { return curveMax_; }

    // Scales every mode.
    float multiplier = 1;

private:
    Mode mode_ = Mode::Constant;
    float constantMin_ = 0;
    float constantMax_ = 0;
    ParticleCurve curveMin_;
    ParticleCurve curveMax_;
};

template <>
struct FieldCodec<MinMaxCurve> {
    static void Read(const Json& j, MinMaxCurve& out, ReadContext& ctx);
    static Json Write(const MinMaxCurve& v, WriteContext& ctx);
};

// Shared by the curve and gradient readers: a curve value ([[t, v], ...] or {"keys", "interpolation"}).
ParticleCurve ReadParticleCurve(const Json& j, ReadContext& ctx);
Json WriteParticleCurve(const ParticleCurve& c);

}  // namespace arbook
