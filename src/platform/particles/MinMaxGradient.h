#pragma once
// A particle colour: a constant, random between two colours, a gradient over the particle's life
// (or the system's duration), or random between two gradients.
//
// In content:
//   [1, 0.5, 0, 1]                                          constant (linear RGBA)
//   {"min": [1, 0, 0, 1], "max": [1, 1, 0, 1]}              random between two colours
//   {"gradient": [[0, 1, 1, 1, 1], [1, 1, 0.5, 0, 0]]}      [time, r, g, b, a] keys over 0..1
//   {"min": [[0, ...], ...], "max": [[0, ...], ...]}        random between two gradients

#include <vector>

#include "platform/content/FieldCodec.h"
#include "platform/core/Math.h"

namespace arbook {

// Colour keys in time order, linear between them; the first colour before the first key and the
// last after the last.
class ParticleGradient {
public:
    struct Key {
        float time = 0;
        Color color{1};
    };
    ParticleGradient() = default;
    explicit ParticleGradient(std::vector<Key> keys) : keys_(std::move(keys)) {}

    Color Evaluate(float t) const;
    const std::vector<Key>& keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

class MinMaxGradient {
public:
    enum class Mode { Color, TwoColors, Gradient, TwoGradients };

    MinMaxGradient() = default;
    MinMaxGradient(const Color& color) : colorMax_(color) {}
    static MinMaxGradient Between(const Color& min, const Color& max);
    static MinMaxGradient Over(ParticleGradient gradient);
    static MinMaxGradient BetweenGradients(ParticleGradient min, ParticleGradient max);

    Mode mode() const { return mode_; }
    Color Evaluate(float t, float random) const {
        switch (mode_) {
            case Mode::Color:
                return colorMax_;
            case Mode::TwoColors:
                return colorMin_ + (colorMax_ - colorMin_) * random;
            case Mode::Gradient:
                return gradientMax_.Evaluate(t);
            case Mode::TwoGradients: {
                const Color a = gradientMin_.Evaluate(t), b = gradientMax_.Evaluate(t);
                return a + (b - a) * random;
            }
        }
        return Color(1);
    }
    bool isConstant() const { return mode_ == Mode::Color; }
    const Color& color() const { return colorMax_; }
    const Color& colorMin() const { return colorMin_; }
    const Color& colorMax() const { return colorMax_; }
    const ParticleGradient& gradientMin() const { return gradientMin_; }
    const ParticleGradient& gradientMax() const { return gradientMax_; }

private:
    Mode mode_ = Mode::Color;
    Color colorMin_{1};
    Color colorMax_{1};
    ParticleGradient gradientMin_;
    ParticleGradient gradientMax_;
};

template <>
struct FieldCodec<MinMaxGradient> {
    static void Read(const Json& j, MinMaxGradient& out, ReadContext& ctx);
    static Json Write(const MinMaxGradient& v, WriteContext& ctx);
};

}  // namespace arbook
