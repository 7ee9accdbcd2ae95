#include "platform/timeline/AnimationClip.h"

#include <algorithm>

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/timeline/PropertyBinding.h"

namespace arbook {

AnimationClip::AnimationClip(std::string name, float length, Wrap wrap, std::vector<CurveBinding> curves,
                             std::vector<TimedCall> events)
    : Object(std::move(name)), length_(length), wrap_(wrap), curves_(std::move(curves)), events_(std::move(events)) {
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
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
        if (!PropertyBinding::IsValidName(b.property, problem)) c["property"].Fail(problem);
        b.curve = AnimationCurve::Read(c);
        out.push_back(std::move(b));
    }
    return out;
}

std::vector<TimedCall> ReadTimedCalls(const JsonCursor& list, std::initializer_list<std::string_view> extraKeys) {
    list.ExpectArray();
    std::vector<TimedCall> out;
    for (size_t i = 0; i < list.size(); ++i) {
        JsonCursor e = list[i];
        e.ExpectObject();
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

ARBOOK_REGISTER_ASSET_LOADER(arbook::AnimationClip, {".anim.json"},
                             [](const arbook::AssetLoadContext& ctx) { return arbook::AnimationClip::Read(ctx.ReadJson(), ctx.path); });
