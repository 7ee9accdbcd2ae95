#pragma once
// An authored animation clip (`*.anim.json`): curves on transforms and component fields of an
// object and its children, a length, a name, a wrap mode and events that invoke registered
// operations by name.
//
//   {"name": "Grow", "length": 1.5, "wrap": "once",
//    "curves": [{"path": "Body", "property": "localScale.y", "keys": [[0, 0], [1.5, 1]]}],
//    "events": [{"time": 1.5, "method": "TurnOnButtons", "args": []}]}

#include <memory>
#include <string>
#include <vector>

#include "platform/content/MethodArg.h"
#include "platform/core/Object.h"
#include "platform/timeline/AnimationCurve.h"

namespace arbook {

// A call made by content at a time: an operation of the target's components, by name.
struct TimedCall {
    float time = 0;
    std::string method;
    std::vector<MethodArg> args;
};

struct CurveBinding {
    std::string path;      // below the animated object, "" for itself
    std::string property;  // see PropertyBinding
    AnimationCurve curve;
};

// Keyframes of the position, rotation or scale of the object at `path`, or of the blend-shape
// weights of its renderer, as model files keep them (one time, and `components` floats a key).
struct KeyframeTrack {
    enum class Channel { Position, Rotation, Scale, BlendShapeWeights };
    enum class Interpolation { Step, Linear, CubicSpline };

    std::string path;
    Channel channel = Channel::Position;
    Interpolation interpolation = Interpolation::Linear;
    int components = 3;         // 3; 4 for a rotation (x, y, z, w); the shape count for weights
    std::vector<float> times;   // increasing
    std::vector<float> values;  // a key's values; cubic splines: in-tangent, value, out-tangent

    // The values at `time` into `out` (`components` floats), held before the first key and after
    // the last; rotations come out as unit quaternions.
    void Evaluate(float time, float* out) const;
    float endTime() const { return times.empty() ? 0 : times.back(); }
};

class AnimationClip : public Object {
public:
    enum class Wrap { Once, Loop, PingPong, ClampForever };

    float length() const { return length_; }
    Wrap wrap() const { return wrap_; }
    const std::vector<CurveBinding>& curves() const { return curves_; }
    const std::vector<KeyframeTrack>& tracks() const { return tracks_; }
    const std::vector<TimedCall>& events() const { return events_; }  // in time order
    const std::string& source() const { return source_; }

    // Throws ContentError naming `file` and the JSON path.
    static std::shared_ptr<AnimationClip> Read(const nlohmann::json& json, const std::string& file);

    // For code-made clips (tests, procedural content).
    AnimationClip(std::string name, float length, Wrap wrap, std::vector<CurveBinding> curves,
                  std::vector<TimedCall> events = {}, std::vector<KeyframeTrack> tracks = {});
    // The same clip under another name and wrap (a model's clip as content plays it).
    static std::shared_ptr<AnimationClip> Rewrapped(const AnimationClip& source, std::string name, Wrap wrap);
    AnimationClip() = default;

private:
    float length_ = 0;
    Wrap wrap_ = Wrap::Once;
    std::vector<CurveBinding> curves_;
    std::vector<KeyframeTrack> tracks_;
    std::vector<TimedCall> events_;
    std::string source_;
};

// Reads the curves of `list` ("curves" of a clip or of a timeline track).
std::vector<CurveBinding> ReadCurveBindings(const JsonCursor& list);
// Reads {"time", "method", "args"} calls, sorted by time.
std::vector<TimedCall> ReadTimedCalls(const JsonCursor& list, std::initializer_list<std::string_view> extraKeys = {});

}  // namespace arbook
