/*
 * Computes easing curves, which map progress from 0 to 1 onto a value that starts at 0 and ends at
 * 1, and converts between curves and their names. Evaluate picks the formula, with helpers for the
 * power and bounce families. Name and FromName both use kNames, whose index is the numeric value
 * of the enum. The registration at the end gives content loading its own list of spellings,
 * separate from FromName's looser matching.
 */
#include "platform/tween/Easing.h"

#include "platform/content/TypeRegistry.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace arbook {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;  // Penner's overshoot: about 10% past the end
// The larger overshoot used by InOutBack, about 2.595.
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas, each touching 1 where it hands over to the next. As n is d squared, the first
// reaches 7.5625 / 7.5625 = 1 at t = 1 / 2.75.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        // Moves t to the middle of this bounce. Its edges lie 0.5 / d away, where the square adds
        // 0.25 to the low point of 0.75 and so gives 1 again. The later bounces work alike, with
        // 0.0625 + 0.9375 and 0.015625 + 0.984375.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Needs n >= 1; a smaller n returns t unchanged.
float Pow(float t, int n) {
    float r = t;
    for (int i = 1; i < n; ++i) r *= t;
    return r;
}

// In, out and in-out of the power curves t^n.
float PowIn(float t, int n) { return Pow(t, n); }
// The in curve turned half a circle: time and value both run backwards from 1.
float PowOut(float t, int n) { return 1 - Pow(1 - t, n); }
float PowInOut(float t, int n) {
    // Both halves give 0.5 at the middle. For n = 2 the first is 2 * t * t, so t = 0.25 gives
    // 0.125.
    return t < 0.5f ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

// The order must match the enum, because Name and FromName cast between an index here and an Ease.
constexpr std::array<std::string_view, Easing::kCount> kNames = {
    "linear",
    "ease-in-quad", "ease-out-quad", "ease-in-out-quad",
    "ease-in-cubic", "ease-out-cubic", "ease-in-out-cubic",
    "ease-in-quart", "ease-out-quart", "ease-in-out-quart",
    "ease-in-quint", "ease-out-quint", "ease-in-out-quint",
    "ease-in-sine", "ease-out-sine", "ease-in-out-sine",
    "ease-in-expo", "ease-out-expo", "ease-in-out-expo",
    "ease-in-circ", "ease-out-circ", "ease-in-out-circ",
    "ease-in-back", "ease-out-back", "ease-in-out-back",
    "ease-in-elastic", "ease-out-elastic", "ease-in-out-elastic",
    "ease-in-bounce", "ease-out-bounce", "ease-in-out-bounce",
};

// Lower case without separators and without a leading "ease".
std::string Normalise(std::string_view name) {
    std::string s;
    // The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s.rfind("ease", 0) == 0) s.erase(0, 4);
    return s;
}

}  // namespace

// t is not clamped here. Some curves pin their ends, while others, such as the linear and power
// ones, carry on outside 0 to 1.
float Easing::Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return PowIn(t, 2);
        case Ease::OutQuad: return PowOut(t, 2);
        case Ease::InOutQuad: return PowInOut(t, 2);
        case Ease::InCubic: return PowIn(t, 3);
        case Ease::OutCubic: return PowOut(t, 3);
        case Ease::InOutCubic: return PowInOut(t, 3);
        case Ease::InQuart: return PowIn(t, 4);
        case Ease::OutQuart: return PowOut(t, 4);
        case Ease::InOutQuart: return PowInOut(t, 4);
        case Ease::InQuint: return PowIn(t, 5);
        case Ease::OutQuint: return PowOut(t, 5);
        case Ease::InOutQuint: return PowInOut(t, 5);
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        // The formula alone gives 2^-10, about 0.001, at t = 0, so the start is pinned to an exact
        // 0. OutExpo pins its end for the same reason.
        case Ease::InExpo: return t <= 0 ? 0 : std::exp2(10 * t - 10);
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            // The halves meet at 0.5: exp2(0) / 2 on the left and (2 - exp2(0)) / 2 on the right.
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        // The max keeps a t outside 0 to 1 from producing NaN: t = 1.2 would take the root of
        // -0.44, and gives 1 instead.
        case Ease::InCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
        case Ease::OutCirc: return std::sqrt(std::max(0.0f, 1 - (t - 1) * (t - 1)));
        case Ease::InOutCirc:
            return t < 0.5f ? (1 - std::sqrt(std::max(0.0f, 1 - 4 * t * t))) / 2
                            : (std::sqrt(std::max(0.0f, 1 - (-2 * t + 2) * (-2 * t + 2))) + 1) / 2;
        // Runs below 0 before it rises: t = 0.5 gives about 0.338 - 0.425 = -0.088. At t = 1 the
        // two factors differ by exactly 1.
        case Ease::InBack: return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            // Measuring from the end mirrors InBack, so t = 0.5 gives about 1.088.
            float u = t - 1;
            return 1 + (kBack + 1) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack:
            // At t = 0.5 the constant cancels out in both halves, which leaves 0.5 whatever the
            // overshoot.
            return t < 0.5f ? (4 * t * t * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                            : ((2 * t - 2) * (2 * t - 2) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
        case Ease::InElastic:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            // A sine with a period of 0.3 in t under a growing exponential. The 10.75 shift puts
            // the sine at -1 when t = 1, so the curve arrives at 1.
            return -std::exp2(10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
        case Ease::OutElastic:
            if (t <= 0) return 0;
            // Without this pin the curve would end near 1.0005, because the decayed wave is not
            // quite zero there.
            if (t >= 1) return 1;
            return std::exp2(-10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
        case Ease::InOutElastic:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            // The period is 0.225 here. At t = 0.5 the sine's argument is -1.125 * 2 * pi / 4.5, a
            // quarter turn back, so both halves give 0.5.
            return t < 0.5f ? -(std::exp2(20 * t - 10) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f))) / 2
                            : (std::exp2(-20 * t + 10) * std::sin((20 * t - 11.125f) * (2 * kPi / 4.5f))) / 2 + 1;
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        // Each half runs a whole bounce at double speed and half height: t = 0.25 uses
        // OutBounce(0.5) = 0.765625 and gives about 0.117.
        case Ease::InOutBounce: return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
    }
    // Reached only when ease holds a number outside the enum; it then acts as linear, the name
    // that Name falls back to as well.
    return t;
}

std::string_view Easing::Name(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kCount ? kNames[i] : "linear";
}

std::optional<Ease> Easing::FromName(std::string_view name) {
    // Both sides of the comparison are normalised, so "ease-out-back", "easeOutBack" and "Out
    // Back" all become "outback".
    std::string wanted = Normalise(name);
    // Covers an empty name, one made only of separators, and a bare "ease".
    if (wanted.empty()) return std::nullopt;
    for (int i = 0; i < kCount; ++i)
        if (Normalise(kNames[i]) == wanted) return static_cast<Ease>(i);
    return std::nullopt;
}

}  // namespace arbook

// Content names a curve as the field does ("ease-out-back") or as the original engine's tween
// library did ("easeOutBack"); values are written back in the first form.
ARBOOK_REGISTER_ENUM(arbook::Ease, {
    {"linear", arbook::Ease::Linear}, {"Linear", arbook::Ease::Linear},
    {"ease-in-quad", arbook::Ease::InQuad}, {"easeInQuad", arbook::Ease::InQuad},
    {"ease-out-quad", arbook::Ease::OutQuad}, {"easeOutQuad", arbook::Ease::OutQuad},
    {"ease-in-out-quad", arbook::Ease::InOutQuad}, {"easeInOutQuad", arbook::Ease::InOutQuad},
    {"ease-in-cubic", arbook::Ease::InCubic}, {"easeInCubic", arbook::Ease::InCubic},
    {"ease-out-cubic", arbook::Ease::OutCubic}, {"easeOutCubic", arbook::Ease::OutCubic},
    {"ease-in-out-cubic", arbook::Ease::InOutCubic}, {"easeInOutCubic", arbook::Ease::InOutCubic},
    {"ease-in-quart", arbook::Ease::InQuart}, {"easeInQuart", arbook::Ease::InQuart},
    {"ease-out-quart", arbook::Ease::OutQuart}, {"easeOutQuart", arbook::Ease::OutQuart},
    {"ease-in-out-quart", arbook::Ease::InOutQuart}, {"easeInOutQuart", arbook::Ease::InOutQuart},
    {"ease-in-quint", arbook::Ease::InQuint}, {"easeInQuint", arbook::Ease::InQuint},
    {"ease-out-quint", arbook::Ease::OutQuint}, {"easeOutQuint", arbook::Ease::OutQuint},
    {"ease-in-out-quint", arbook::Ease::InOutQuint}, {"easeInOutQuint", arbook::Ease::InOutQuint},
    {"ease-in-sine", arbook::Ease::InSine}, {"easeInSine", arbook::Ease::InSine},
    {"ease-out-sine", arbook::Ease::OutSine}, {"easeOutSine", arbook::Ease::OutSine},
    {"ease-in-out-sine", arbook::Ease::InOutSine}, {"easeInOutSine", arbook::Ease::InOutSine},
    {"ease-in-expo", arbook::Ease::InExpo}, {"easeInExpo", arbook::Ease::InExpo},
    {"ease-out-expo", arbook::Ease::OutExpo}, {"easeOutExpo", arbook::Ease::OutExpo},
    {"ease-in-out-expo", arbook::Ease::InOutExpo}, {"easeInOutExpo", arbook::Ease::InOutExpo},
    {"ease-in-circ", arbook::Ease::InCirc}, {"easeInCirc", arbook::Ease::InCirc},
    {"ease-out-circ", arbook::Ease::OutCirc}, {"easeOutCirc", arbook::Ease::OutCirc},
    {"ease-in-out-circ", arbook::Ease::InOutCirc}, {"easeInOutCirc", arbook::Ease::InOutCirc},
    {"ease-in-back", arbook::Ease::InBack}, {"easeInBack", arbook::Ease::InBack},
    {"ease-out-back", arbook::Ease::OutBack}, {"easeOutBack", arbook::Ease::OutBack},
    {"ease-in-out-back", arbook::Ease::InOutBack}, {"easeInOutBack", arbook::Ease::InOutBack},
    {"ease-in-elastic", arbook::Ease::InElastic}, {"easeInElastic", arbook::Ease::InElastic},
    {"ease-out-elastic", arbook::Ease::OutElastic}, {"easeOutElastic", arbook::Ease::OutElastic},
    {"ease-in-out-elastic", arbook::Ease::InOutElastic}, {"easeInOutElastic", arbook::Ease::InOutElastic},
    {"ease-in-bounce", arbook::Ease::InBounce}, {"easeInBounce", arbook::Ease::InBounce},
    {"ease-out-bounce", arbook::Ease::OutBounce}, {"easeOutBounce", arbook::Ease::OutBounce},
    {"ease-in-out-bounce", arbook::Ease::InOutBounce}, {"easeInOutBounce", arbook::Ease::InOutBounce}});
