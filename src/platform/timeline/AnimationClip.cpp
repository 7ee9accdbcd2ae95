/*
 * Builds animation clips from JSON or from code and evaluates the keyframe tracks that model clips
 * carry. The readers check each curve and event as they go and report a problem at its own JSON
 * key. A clip file takes one of two forms: it holds its own curves, or it names a source clip and
 * changes its name, wrap and events. The loader at the end tells them apart. Events are in time
 * order in every clip that leaves here.
 */
#include "platform/timeline/AnimationClip.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/timeline/PropertyBinding.h"

namespace arbook {

AnimationClip::AnimationClip(std::string name, float length, Wrap wrap, std::vector<CurveBinding> curves,
                             std::vector<TimedCall> events, std::vector<KeyframeTrack> tracks)
    : Object(std::move(name)),
      length_(length),
      wrap_(wrap),
      curves_(std::move(curves)),
      tracks_(std::move(tracks)),
      events_(std::move(events)) {
    // A stable sort keeps events of equal time in the order given, so they are also called in that
    // order.
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

std::shared_ptr<AnimationClip> AnimationClip::Rewrapped(const AnimationClip& source, std::string name,
                                                        Wrap wrap) {
    // The length is copied as it is and the events are sorted already; source_ is not a
    // constructor argument, so it is carried over separately.
    auto c = std::make_shared<AnimationClip>(std::move(name), source.length_, wrap, source.curves_,
                                             source.events_, source.tracks_);
    c->source_ = source.source_;
    return c;
}

// Finds the two keys around `time` and blends them by the interpolation mode. `out` must have room
// for `components` floats, and at least four for a rotation, since the fourth is written directly.
void KeyframeTrack::Evaluate(float time, float* out) const {
    const size_t n = times.size();
    const int c = components;
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // A cubic rotation key takes 12 floats: in-tangent at 0, value at 4, out-tangent at 8. In the
    // other modes a key is just its 4 values.
    const size_t stride = size_t(c) * (cubic ? 3 : 1);
    const size_t valueAt = cubic ? size_t(c) : 0;  // a cubic key's value sits after its in-tangent
    auto key = [&](size_t k) { return &values[k * stride + valueAt]; };
    // Without keys, or with too few values for them, the result is neutral: zeros for a position
    // or weights, the identity for a rotation, ones for a scale. This also keeps the reads below
    // inside the array.
    if (n == 0 || values.size() < n * stride) {
        std::fill(out, out + c, 0.0f);
        if (channel == Channel::Rotation) out[3] = 1;
        if (channel == Channel::Scale) std::fill(out, out + c, 1.0f);
        return;
    }
    size_t i = 0;
    float u = 0;
    if (time <= times.front()) {
        std::copy_n(key(0), c, out);
        return;
    }
    if (time >= times.back()) {
        std::copy_n(key(n - 1), c, out);
        return;
    }
    // Here `time` lies strictly between the first and last key, so i + 1 is a valid index. With
    // times 0, 1, 2 and time 1.5, upper_bound finds index 2, so i is 1 and u becomes 0.5.
    i = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    const float span = times[i + 1] - times[i];
    u = span > 0 ? (time - times[i]) / span : 0;
    const float* a = key(i);
    const float* b = key(i + 1);
    if (interpolation == Interpolation::Step) {
        std::copy_n(a, c, out);
        return;
    }
    if (interpolation == Interpolation::Linear) {
        if (channel == Channel::Rotation) {
            // Values are stored x, y, z, w, but the quaternion constructor takes w first.
            const Quaternion qa(a[3], a[0], a[1], a[2]), qb(b[3], b[0], b[1], b[2]);
            const Quaternion q = glm::normalize(glm::slerp(qa, qb, u));
            out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
            return;
        }
        for (int k = 0; k < c; ++k) out[k] = a[k] + (b[k] - a[k]) * u;
        return;
    }
    // Cubic Hermite spline with the tangents scaled by the span, as glTF defines it.
    const float* outTangent = &values[i * stride + 2 * size_t(c)];
    // A span uses the out-tangent of its left key, which is the last third of that key, and the
    // in-tangent of its right key, which is the first third.
    const float* inTangent = &values[(i + 1) * stride];
    const float u2 = u * u, u3 = u2 * u;
    for (int k = 0; k < c; ++k)
        out[k] = (2 * u3 - 3 * u2 + 1) * a[k] + (u3 - 2 * u2 + u) * span * outTangent[k] +
                 (-2 * u3 + 3 * u2) * b[k] + (u3 - u2) * span * inTangent[k];
    // The spline runs on each component alone, which does not keep unit length, so a rotation is
    // normalized afterwards.
    if (channel == Channel::Rotation) {
        const Quaternion q = glm::normalize(Quaternion(out[3], out[0], out[1], out[2]));
        out[0] = q.x, out[1] = q.y, out[2] = q.z, out[3] = q.w;
    }
}

std::vector<CurveBinding> ReadCurveBindings(const JsonCursor& list) {
    list.ExpectArray();
    std::vector<CurveBinding> out;
    for (size_t i = 0; i < list.size(); ++i) {
        JsonCursor c = list[i];
        c.ExpectObject();
        CurveBinding b;
        b.path = c.String("path", "");
        b.property = c["property"].String();
        std::string problem;
        // Checked while the cursor is at hand, so a bad property name is reported at its place in
        // the file and not when the clip is bound.
        if (!PropertyBinding::IsValidName(b.property, problem)) c["property"].Fail(problem);
        b.curve = AnimationCurve::Read(c);
        out.push_back(std::move(b));
    }
    return out;
}

// `extraKeys` names further keys a caller accepts beside the three known ones; they pass the check
// but are not read here.
std::vector<TimedCall> ReadTimedCalls(const JsonCursor& list, std::initializer_list<std::string_view> extraKeys) {
    list.ExpectArray();
    std::vector<TimedCall> out;
    for (size_t i = 0; i < list.size(); ++i) {
        JsonCursor e = list[i];
        e.ExpectObject();
        // Unknown keys are refused, so a misspelt "args" is reported rather than silently leaving
        // the call without arguments.
        for (auto& [k, v] : e.value().items()) {
            bool known = k == "time" || k == "method" || k == "args";
            for (auto x : extraKeys) known = known || x == k;
            if (!known) e[k].Fail("unknown key \"" + k + "\"");
        }
        TimedCall call;
        call.time = static_cast<float>(e["time"].Number());
        if (call.time < 0) e["time"].Fail("a time cannot be negative");
        call.method = e["method"].String();
        if (call.method.empty()) e["method"].Fail("an operation name is required");
        if (e.Has("args")) {
            JsonCursor args = e["args"];
            args.ExpectArray();
            for (size_t a = 0; a < args.size(); ++a) call.args.push_back(args[a].Arg());
        }
        out.push_back(std::move(call));
    }
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.time < b.time; });
    return out;
}

std::shared_ptr<AnimationClip> AnimationClip::Read(const nlohmann::json& json, const std::string& file) {
    JsonCursor c(json, file);
    c.AllowKeys({"name", "length", "wrap", "curves", "events"});
    auto clip = std::make_shared<AnimationClip>();
    clip->source_ = file;
    clip->set_name(c["name"].String());
    clip->curves_ = c.Has("curves") ? ReadCurveBindings(c["curves"]) : std::vector<CurveBinding>{};
    clip->events_ = c.Has("events") ? ReadTimedCalls(c["events"]) : std::vector<TimedCall>{};
    // The default length reaches the last key or event: curves ending at 1.5 and an event at 2
    // give 2. A length written in the file is used as it is, even when shorter.
    float last = 0;
    for (auto& b : clip->curves_) last = std::max(last, b.curve.endTime());
    for (auto& e : clip->events_) last = std::max(last, e.time);
    clip->length_ = static_cast<float>(c.Number("length", last));
    if (clip->length_ < 0) c["length"].Fail("a length cannot be negative");
    std::string wrap = c.String("wrap", "once");
    if (wrap == "once") clip->wrap_ = Wrap::Once;
    else if (wrap == "loop") clip->wrap_ = Wrap::Loop;
    else if (wrap == "pingPong") clip->wrap_ = Wrap::PingPong;
    else if (wrap == "clampForever") clip->wrap_ = Wrap::ClampForever;
    else c["wrap"].Fail("unknown wrap \"" + wrap + "\" (once, loop, pingPong, clampForever)");
    return clip;
}

}  // namespace arbook

namespace arbook {
namespace {

// A clip file may stand for a model's clip ({"source": "assets/fox.glb#Walk", "wrap": "once"}),
// renamed, wrapped and given events of its own.
std::shared_ptr<AnimationClip> LoadClip(const AssetLoadContext& ctx) {
    const nlohmann::json j = ctx.ReadJson();
    // Only an object with "source" is the referring form; anything else is read as a full clip.
    if (!j.is_object() || !j.contains("source")) return AnimationClip::Read(j, ctx.path);
    JsonCursor c(j, ctx.path);
    c.AllowKeys({"source", "name", "wrap", "events"});
    std::shared_ptr<AnimationClip> source;
    try {
        source = ctx.database->Load<AnimationClip>(c["source"].String());
    } catch (const std::exception& e) {
        // A failed load is reported at this file's "source" key, so the message leads to the file
        // that made the reference.
        c["source"].Fail(e.what());
    }
    const std::string wrap = c.String("wrap", "");
    // Without "wrap" the source's own mode stays.
    AnimationClip::Wrap w = source->wrap();
    if (wrap == "once")
        w = AnimationClip::Wrap::Once;
    else if (wrap == "loop")
        w = AnimationClip::Wrap::Loop;
    else if (wrap == "pingPong")
        w = AnimationClip::Wrap::PingPong;
    else if (wrap == "clampForever")
        w = AnimationClip::Wrap::ClampForever;
    else if (!wrap.empty())
        c["wrap"].Fail("unknown wrap \"" + wrap + "\" (once, loop, pingPong, clampForever)");
    // The file's events are added to the source's and do not replace them. The clip's constructor
    // sorts the joined list, the source's events coming first at equal times.
    std::vector<TimedCall> events = source->events();
    if (c.Has("events"))
        for (auto& e : ReadTimedCalls(c["events"])) events.push_back(std::move(e));
    // The clip is stretched to reach its latest event: a source of length 1 with an event added at
    // 1.5 becomes 1.5 long.
    float length = source->length();
    for (auto& e : events) length = std::max(length, e.time);
    auto clip = std::make_shared<AnimationClip>(c.String("name", source->name()), length, w, source->curves(),
                                                std::move(events), source->tracks());
    return clip;
}

}  // namespace
}  // namespace arbook

ARBOOK_REGISTER_ASSET_LOADER(arbook::AnimationClip, {".anim.json"}, arbook::LoadClip);
