/*
 * Turns colour settings into values, and to and from JSON. Reading picks the mode from the shape
 * of the JSON: a bare array is one colour, "gradient" a list of keys, and "min" with "max" two
 * colours or two gradients. Writing gives back the same shapes, so what is written can be read
 * again. Evaluate finds a gradient's colour at a time and needs its keys in time order, which the
 * reader enforces.
 */
#include "platform/particles/MinMaxGradient.h"

#include <cmath>

namespace arbook {

// Blends between the two keys around `t`. With keys at 0, 0.5 and 1, t = 0.25 stops the search at
// i = 1 and gives u = 0.5, halfway between the first two colours. A gradient without keys is
// white.
Color ParticleGradient::Evaluate(float t) const {
    const size_t n = keys_.size();
    if (n == 0) return Color(1);
    if (t <= keys_.front().time) return keys_.front().color;
    if (t >= keys_.back().time) return keys_.back().color;
    // The two tests above leave `t` strictly between the first and last times, so the search ends
    // inside the array. Two keys at the same time make a hard step: at that time the first one's
    // colour shows, just after it the second's.
    size_t i = 1;
    while (keys_[i].time < t) ++i;
    const Key& a = keys_[i - 1];
    const Key& b = keys_[i];
    const float span = b.time - a.time;
    const float u = span > 0 ? (t - a.time) / span : 1.0f;
    return a.color + (b.color - a.color) * u;
}

MinMaxGradient MinMaxGradient::Between(const Color& min, const Color& max) {
    MinMaxGradient g;
    g.mode_ = Mode::TwoColors;
    g.colorMin_ = min;
    g.colorMax_ = max;
    return g;
}

MinMaxGradient MinMaxGradient::Over(ParticleGradient gradient) {
    MinMaxGradient g;
    g.mode_ = Mode::Gradient;
    g.gradientMax_ = std::move(gradient);
    return g;
}

MinMaxGradient MinMaxGradient::BetweenGradients(ParticleGradient min, ParticleGradient max) {
    MinMaxGradient g;
    g.mode_ = Mode::TwoGradients;
    g.gradientMin_ = std::move(min);
    g.gradientMax_ = std::move(max);
    return g;
}

namespace {

bool IsColor(const Json& j) {
    if (!j.is_array() || j.size() != 4) return false;
    // Four keys of a gradient also make an array of size 4, so the entries must be numbers too.
    for (auto& v : j)
        if (!v.is_number()) return false;
    return true;
}

Color ReadColor(const Json& j, ReadContext& ctx) {
    Color c;
    FieldCodec<Color>::Read(j, c, ctx);
    return c;
}

ParticleGradient ReadGradient(const Json& j, ReadContext& ctx) {
    if (!j.is_array() || j.empty()) ctx.Fail("expected an array of [time, r, g, b, a] keys");
    std::vector<ParticleGradient::Key> keys;
    for (size_t i = 0; i < j.size(); ++i) {
        ReadContext::Scope s(ctx, i);
        const Json& k = j[i];
        if (!k.is_array() || k.size() != 5) ctx.Fail("expected a [time, r, g, b, a] key");
        float v[5];
        for (int c = 0; c < 5; ++c) {
            if (!k[c].is_number()) ctx.Fail(std::string("expected a number, got ") + JsonKindName(k[c]));
            v[c] = k[c].get<float>();
            // Tested after the narrowing to float, so a number like 1e300 that fits a double but
            // not a float is refused as well.
            if (!std::isfinite(v[c])) ctx.Fail("expected a finite number");
        }
        // Equal times pass, for hard steps; going back in time would break Evaluate's search.
        if (!keys.empty() && v[0] < keys.back().time) ctx.Fail("keys must be in time order");
        keys.push_back({v[0], Color(v[1], v[2], v[3], v[4])});
    }
    return ParticleGradient(std::move(keys));
}

Json WriteGradient(const ParticleGradient& g) {
    Json keys = Json::array();
    for (auto& k : g.keys())
        keys.push_back(Json::array({k.time, k.color.x, k.color.y, k.color.z, k.color.w}));
    return keys;
}

Json WriteColor(const Color& c) { return Json::array({c.x, c.y, c.z, c.w}); }

}  // namespace

void FieldCodec<MinMaxGradient>::Read(const Json& j, MinMaxGradient& out, ReadContext& ctx) {
    if (j.is_array()) {
        out = MinMaxGradient(ReadColor(j, ctx));
        return;
    }
    if (!j.is_object())
        ctx.Fail(std::string("expected a colour, {\"gradient\"} or {\"min\", \"max\"}, got ") +
                 JsonKindName(j));
    for (auto& [k, v] : j.items())
        if (k != "gradient" && k != "min" && k != "max") {
            ReadContext::Scope s(ctx, k);
            ctx.Fail("unknown key (gradient, min, max)");
        }
    if (j.contains("gradient")) {
        ReadContext::Scope s(ctx, "gradient");
        out = MinMaxGradient::Over(ReadGradient(j["gradient"], ctx));
        return;
    }
    if (!j.contains("min") || !j.contains("max"))
        ctx.Fail("expected \"gradient\", or both \"min\" and \"max\"");
    const Json& lo = j["min"];
    const Json& hi = j["max"];
    // One colour is enough to choose this branch; the other end is then read as a colour too, so a
    // colour cannot be paired with a gradient.
    if (IsColor(lo) || IsColor(hi)) {
        Color a, b;
        {
            ReadContext::Scope s(ctx, "min");
            a = ReadColor(lo, ctx);
        }
        {
            ReadContext::Scope s(ctx, "max");
            b = ReadColor(hi, ctx);
        }
        out = MinMaxGradient::Between(a, b);
        return;
    }
    ParticleGradient a, b;
    {
        ReadContext::Scope s(ctx, "min");
        a = ReadGradient(lo, ctx);
    }
    {
        ReadContext::Scope s(ctx, "max");
        b = ReadGradient(hi, ctx);
    }
    out = MinMaxGradient::BetweenGradients(std::move(a), std::move(b));
}

Json FieldCodec<MinMaxGradient>::Write(const MinMaxGradient& v, WriteContext&) {
    switch (v.mode()) {
        case MinMaxGradient::Mode::Color:
            return WriteColor(v.color());
        case MinMaxGradient::Mode::TwoColors:
            return Json{{"min", WriteColor(v.colorMin())}, {"max", WriteColor(v.colorMax())}};
        case MinMaxGradient::Mode::Gradient:
            return Json{{"gradient", WriteGradient(v.gradientMax())}};
        case MinMaxGradient::Mode::TwoGradients:
            return Json{{"min", WriteGradient(v.gradientMin())}, {"max", WriteGradient(v.gradientMax())}};
    }
    return nullptr;
}

}  // namespace arbook
