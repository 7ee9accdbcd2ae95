#pragma once
// An authored timeline (`*.timeline.json`): a duration and tracks bound to scene objects by
// name or path (see TimelinePlayer).
//
//   {"duration": 6,
//    "tracks": [
//      {"type": "activation", "target": "Model", "clips": [{"start": 1, "end": 4}], "postPlayback": "leave"},
//      {"type": "animation", "target": "Model",
//       "clips": [{"start": 0, "clip": "anim/grow.anim.json", "speed": 1}],
//       "curves": [{"path": "", "property": "localScale.y", "keys": [[0, 0], [1, 1]]}]},
//      {"type": "signal", "target": "Manager", "signals": [{"time": 2.5, "method": "StartDrip", "args": []}]},
//      {"type": "audio", "target": "Speaker", "cues": [{"time": 0.5, "item": "Narration1"}]}]}
//
// Inline "curves" of an animation track are a clip that starts at 0. Without "duration" the
// timeline lasts until its last clip, signal or cue.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/timeline/AnimationClip.h"

namespace arbook {

class AssetDatabase;

class TimelineAsset : public Object {
public:
    enum class TrackKind { Activation, Animation, Signal, Audio };
    // What an activation track leaves when the timeline stops.
    enum class PostPlayback { LeaveAsIs, Active, Inactive, Revert };

    struct Span {
        float start = 0, end = 0;
    };
    struct AnimationPart {
        float start = 0;
        float end = 0;  // the clip holds its last pose after this until a later part starts
        float speed = 1;
        std::shared_ptr<AnimationClip> clip;
    };
    struct Cue {
        float time = 0;
        std::string item;
    };
    struct Track {
        TrackKind kind = TrackKind::Signal;
        std::string name;    // for the player's bindings; defaults to `target`
        std::string target;  // name or path of a scene object; "" for the player's own object
        PostPlayback postPlayback = PostPlayback::LeaveAsIs;
        std::vector<Span> spans;
        std::vector<AnimationPart> parts;
        std::vector<TimedCall> signals;
        std::vector<Cue> cues;
    };

    float duration() const { return duration_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    const std::string& source() const { return source_; }

    // Throws ContentError naming `file` and the JSON path. Clip paths load through `database`.
    static std::shared_ptr<TimelineAsset> Read(const nlohmann::json& json, const std::string& file,
                                               AssetDatabase* database);

private:
    float duration_ = 0;
    std::vector<Track> tracks_;
    std::string source_;
};

}  // namespace arbook
