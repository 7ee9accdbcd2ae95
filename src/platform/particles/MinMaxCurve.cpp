/*
 * Evaluates keyed curves, works out the bounds of values that are a constant, a curve or a range
 * between two of either, and converts both to and from JSON. Stored values are unscaled: the
 * multiplier is applied when bounds are taken and divided out when clamping. While reading, the
 * steps after a Fail() take its check as passed, so Fail() must not return.
 */
#include "platform/particles/MinMaxCurve.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace arbook {

float ParticleCurve::Evaluate(float t) const {
    const size_t n = keys_.size();
    if (n == 0) return 0;
    // Outside the keys the end values hold. A single key is settled by these two tests, so the
    // search below has at least two.
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // Finds the first key at or after t. Keys sharing a time make a step: with [0, 0], [0.5, 1],
    // [0.5, 3], [1, 3], t = 0.5 gives 1 and any later time gives 3.
    size_t i = 1;
    while (keys_[i].time < t) ++i;  // keys are few; the last key is beyond t
    const Key& a = keys_[i - 1];
    const Key& b = keys_[i];
    const float span = b.time - a.time;
    const float u = span > 0 ? (t - a.time) / span : 1.0f;
    if (!smooth_) return a.value + (b.value - a.value) * u;
    // Catmull-Rom tangents, per unit time, from the neighbouring keys (one-sided at the ends).
    auto slope = [&](size_t k) {
        const Key& prev = keys_[k == 0 ? 0 : k - 1];
        const Key& next = keys_[k + 1 < n ? k + 1 : n - 1];
        const float dt = next.time - prev.time;
        return dt > 0 ? (next.value - prev.value) / dt : 0.0f;
    };
    // The slopes are per unit time while u runs from 0 to 1 across the span, so they are scaled by
    // it.
    const float m0 = slope(i - 1) * span, m1 = slope(i) * span;
    const float u2 = u * u, u3 = u2 * u;
    // Cubic Hermite weights: at u = 0 only a.value is left and at u = 1 only b.value, so the curve
    // passes through its keys.
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * b.value +
           (u3 - u2) * m1;
}

float ParticleCurve::minValue() const {
    float v = keys_.empty() ? 0 : keys_.front().value;
    for (auto& k : keys_) v = std::min(v, k.value);
    return v;
}

float ParticleCurve::maxValue() const {
    float v = keys_.empty() ? 0 : keys_.front().value;
    for (auto& k : keys_) v = std::max(v, k.value);
    return v;
}

MinMaxCurve MinMaxCurve::Between(float min, float max) {
    MinMaxCurve c;
    c.mode_ = Mode::TwoConstants;
    c.constantMin_ = min;
    c.constantMax_ = max;
    return c;
}

MinMaxCurve MinMaxCurve::Over(ParticleCurve curve, float multiplier) {
    MinMaxCurve c;
    c.mode_ = Mode::Curve;
    c.curveMax_ = std::move(curve);
    c.multiplier = multiplier;
    return c;
}

MinMaxCurve MinMaxCurve::BetweenCurves(ParticleCurve min, ParticleCurve max, float multiplier) {
    MinMaxCurve c;
    c.mode_ = Mode::TwoCurves;
    c.curveMin_ = std::move(min);
    c.curveMax_ = std::move(max);
    c.multiplier = multiplier;
    return c;
}

float MinMaxCurve::minValue() const {
    float a = 0, b = 0;
    switch (mode_) {
        case Mode::Constant:
            a = b = constantMax_;
            break;
        case Mode::TwoConstants:
            a = constantMin_, b = constantMax_;
            break;
        case Mode::Curve:
            a = curveMax_.minValue(), b = a;
            break;
        case Mode::TwoCurves:
            a = curveMin_.minValue(), b = curveMax_.minValue();
            break;
    }
    // A negative multiplier turns the order round: 1 and 3 times -2 give -2 and -6, so the minimum
    // comes from the larger stored value.
    return std::min(a * multiplier, b * multiplier);
}

float MinMaxCurve::maxValue() const {
    float a = 0, b = 0;
    switch (mode_) {
        case Mode::Constant:
            a = b = constantMax_;
            break;
        case Mode::TwoConstants:
            a = constantMin_, b = constantMax_;
            break;
        case Mode::Curve:
            a = curveMax_.maxValue(), b = a;
            break;
        case Mode::TwoCurves:
            a = curveMin_.maxValue(), b = curveMax_.maxValue();
            break;
    }
    return std::max(a * multiplier, b * multiplier);
}

void MinMaxCurve::Clamp(float lo, float hi) {
    // The limits cannot be divided by 0, so the stored values stay as they are.
    if (multiplier == 0) return;
    // The limits are meant for the scaled value, so they are divided down to stored units: 0 to 10
    // with a multiplier of 2 becomes 0 to 5. A negative multiplier reverses them, and std::clamp
    // needs the lower one first.
    float a = lo / multiplier, b = hi / multiplier;
    if (a > b) std::swap(a, b);
    auto clampCurve = [&](ParticleCurve& c) {
        std::vector<ParticleCurve::Key> keys = c.keys();
        for (auto& k : keys) k.value = std::clamp(k.value, a, b);
        c = ParticleCurve(std::move(keys), c.smooth());
    };
    constantMin_ = std::clamp(constantMin_, a, b);
    constantMax_ = std::clamp(constantMax_, a, b);
    clampCurve(curveMin_);
    clampCurve(curveMax_);
}

namespace {

float Number(const Json& j, ReadContext& ctx) {
    if (!j.is_number()) ctx.Fail(std::string("expected a number, got ") + JsonKindName(j));
    const float v = j.get<float>();
    // Checked after the conversion to float, so a number beyond float range, such as 1e300, is
    // refused as well.
    if (!std::isfinite(v)) ctx.Fail("expected a finite number");
    return v;
}

}  // namespace

ParticleCurve ReadParticleCurve(const Json& j, ReadContext& ctx) {
    const Json* keys = &j;
    bool smooth = false;
    if (j.is_object()) {
        for (auto& [k, v] : j.items())
            if (k != "keys" && k != "interpolation") {
                ReadContext::Scope s(ctx, k);
                ctx.Fail("unknown key of a curve (keys, interpolation)");
            }
        if (!j.contains("keys")) ctx.Fail("a curve needs \"keys\"");
        keys = &j["keys"];
        if (j.contains("interpolation")) {
            ReadContext::Scope s(ctx, "interpolation");
            const Json& i = j["interpolation"];
            if (i == "smooth")
                smooth = true;
            else if (i != "linear")
                ctx.Fail("expected \"linear\" or \"smooth\"");
        }
    }
    // Held to the end of the function so that errors in the key loop are reported under "keys"; a
    // bare array has no such level.
    std::optional<ReadContext::Scope> inKeys;
    if (j.is_object()) inKeys.emplace(ctx, "keys");
    if (!keys->is_array() || keys->empty()) ctx.Fail("expected an array of [time, value] keys");
    std::vector<ParticleCurve::Key> out;
    for (size_t i = 0; i < keys->size(); ++i) {
        ReadContext::Scope k(ctx, i);
        const Json& key = (*keys)[i];
        if (!key.is_array() || key.size() != 2) ctx.Fail("expected a [time, value] key");
        ParticleCurve::Key parsed{Number(key[0], ctx), Number(key[1], ctx)};
        // Evaluate() searches forward and relies on this order. Equal times pass.
        if (!out.empty() && parsed.time < out.back().time) ctx.Fail("keys must be in time order");
        out.push_back(parsed);
    }
    return ParticleCurve(std::move(out), smooth);
}

Json WriteParticleCurve(const ParticleCurve& c) {
    Json keys = Json::array();
    for (auto& k : c.keys()) keys.push_back(Json::array({k.time, k.value}));
    if (!c.smooth()) return keys;
    return Json{{"keys", keys}, {"interpolation", "smooth"}};
}

void FieldCodec<MinMaxCurve>::Read(const Json& j, MinMaxCurve& out, ReadContext& ctx) {
    if (j.is_number()) {
        out = MinMaxCurve(Number(j, ctx));
        return;
    }
    // Only two plain numbers make a range here; an array of keys has to stand under "curve".
    if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
        out = MinMaxCurve::Between(Number(j[0], ctx), Number(j[1], ctx));
        return;
    }
    if (!j.is_object())
        ctx.Fail(std::string("expected a number, [min, max], {\"curve\"} or {\"min\", \"max\"}, got ") +
                 JsonKindName(j));
    float multiplier = 1;
    // Goes through the whole object before a curve is read, so the multiplier is known wherever it
    // stands.
    for (auto& [k, v] : j.items()) {
        if (k == "multiplier") {
            ReadContext::Scope s(ctx, "multiplier");
            multiplier = Number(v, ctx);
        } else if (k != "curve" && k != "min" && k != "max") {
            ReadContext::Scope s(ctx, k);
            ctx.Fail("unknown key (curve, min, max, multiplier)");
        }
    }
    if (j.contains("curve")) {
        ReadContext::Scope s(ctx, "curve");
        out = MinMaxCurve::Over(ReadParticleCurve(j["curve"], ctx), multiplier);
        return;
    }
    if (!j.contains("min") || !j.contains("max")) ctx.Fail("expected \"curve\", or both \"min\" and \"max\"");
    ParticleCurve lo, hi;
    {
        ReadContext::Scope s(ctx, "min");
        lo = ReadParticleCurve(j["min"], ctx);
    }
    {
        ReadContext::Scope s(ctx, "max");
        hi = ReadParticleCurve(j["max"], ctx);
    }
    out = MinMaxCurve::BetweenCurves(std::move(lo), std::move(hi), multiplier);
}

Json FieldCodec<MinMaxCurve>::Write(const MinMaxCurve& v, WriteContext&) {
    switch (v.mode()) {
        case MinMaxCurve::Mode::Constant:
            if (v.multiplier == 1) return v.constant();
            // A plain number has no room for a multiplier, so the constant becomes a curve with
            // one key, which has the same value at every time. It reads back in Curve mode.
            return Json{{"curve", Json::array({Json::array({0, v.constant()})})},
                        {"multiplier", v.multiplier}};
        case MinMaxCurve::Mode::TwoConstants:
            if (v.multiplier == 1) return Json::array({v.constantMin(), v.constantMax()});
            // For the same reason the two constants become one-key curves, read back in TwoCurves
            // mode.
            return Json{{"min", Json::array({Json::array({0, v.constantMin()})})},
                        {"max", Json::array({Json::array({0, v.constantMax()})})},
                        {"multiplier", v.multiplier}};
        case MinMaxCurve::Mode::Curve:
            return Json{{"curve", WriteParticleCurve(v.curveMax())}, {"multiplier", v.multiplier}};
        case MinMaxCurve::Mode::TwoCurves:
            return Json{{"min", WriteParticleCurve(v.curveMin())},
                        {"max", WriteParticleCurve(v.curveMax())},
                        {"multiplier", v.multiplier}};
    }
    return nullptr;
}

}  // namespace arbook
