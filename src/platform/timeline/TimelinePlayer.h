#pragma once
// Plays a timeline asset on the scene: activations, animation curves, signals (operations
// invoked by name on the track's object) and audio cues (AudioCues).
//
// Timing: Play() shows its start time at once; the player then advances in step 6 of each frame,
// starting with the frame it was played in. Each signal and cue fires once per pass, when the
// time reaches it, even when a frame steps over it; seeking with set_time fires nothing.
// At the end: Hold keeps the last frame and stops playing (time stays at the duration); Loop
// starts a new pass; None stops, goes back to 0 and applies the activation tracks'
// post-playback states, as Stop() does.
//
// Track targets: a name in `bindings`, else a path below the player's object, else a path from a
// root of the player's scene ("Root/Child"); inactive objects are found too.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/timeline/ClipBinding.h"
#include "platform/timeline/TimelineAsset.h"

namespace arbook {

enum class TimelineWrapMode { Hold, Loop, None };

struct TimelineBinding {
    std::string track;
    Ref<SceneObject> object;
};

class TimelinePlayer : public Component {
public:
    std::shared_ptr<TimelineAsset> asset;  // may be empty
    bool playOnAwake = true;
    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    std::vector<TimelineBinding> bindings;

    void Play();    // on from a pause or from a time set while stopped, else from 0
    void Stop();    // back to 0; post-playback states apply
    void Pause();
    void Resume();
    double time() const { return time_; }
    void set_time(double t);
    double duration() const { return asset ? asset->duration() : 0; }
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool hasAsset() const { return static_cast<bool>(asset); }
    // Replaces the asset; a running one stops first.
    void set_asset(std::shared_ptr<TimelineAsset> a);

    void OnEnable() override;
    void OnDisable() override;
    void Advance(float dt);

private:
    enum class State { Stopped, Playing, Paused };
    struct BoundTrack {
        const TimelineAsset::Track* track = nullptr;
        Ref<SceneObject> target;
        bool activeAtPlay = false;
        std::vector<ClipBinding> parts;
    };
    struct Event {
        float time;
        size_t track;
        size_t index;
    };
    void Bind();
    SceneObject* Resolve(const TimelineAsset::Track& track) const;
    void Evaluate(double t);
    void FireBetween(double from, double to, bool includeFrom);
    void Finish();
    void ApplyPostPlayback();

    State state_ = State::Stopped;
    double time_ = 0;
    bool passStart_ = false;  // time 0 of the pass not yet passed: events at 0 still due
    const TimelineAsset* boundAsset_ = nullptr;
    std::shared_ptr<TimelineAsset> held_;  // the asset the bindings are for
    std::vector<BoundTrack> bound_;
    std::vector<Event> events_;  // signals and cues of every track, by time
    unsigned bindVersion_ = 0;   // changes when a signal rebinds the player (a replay)
};

}  // namespace arbook
