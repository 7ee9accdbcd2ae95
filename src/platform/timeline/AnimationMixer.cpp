/*
 * Plays clips on one object as a list of states, oldest first, each with its elapsed time and a
 * weight moving to a target. An advance moves every state on and fires its events, then samples
 * them all in list order, and last removes those that ended or faded out. Event handlers may call
 * back into the mixer, so each change to the list by a call raises a version, by which a running
 * advance sees that its references no longer hold.
 */
#include "platform/timeline/AnimationMixer.h"

#include <algorithm>
#include <cmath>

#include "platform/content/TypeRegistry.h"

namespace arbook {

void AnimationMixer::Start(const std::shared_ptr<AnimationClip>& clip, float weight, float fadeLength) {
    ++version_;
    State s;
    s.binding.Bind(root_.get(), clip);
    s.weight = weight;
    s.target = 1;
    // The weight change per second: a fade of 0.25 s gives 4, so a step of 0.1 s moves the weight
    // by 0.4. Zero means no fade.
    s.fadeRate = fadeLength > 0 ? 1 / fadeLength : 0;
    states_.push_back(std::move(s));
}

void AnimationMixer::Play(const std::shared_ptr<AnimationClip>& clip) {
    ++version_;
    states_.clear();
    if (!clip) return;
    Start(clip, 1, 0);
    Advance(0);  // the first pose shows at once
}

void AnimationMixer::CrossFade(const std::shared_ptr<AnimationClip>& clip, float fadeLength) {
    if (!clip) return;
    if (fadeLength <= 0 || states_.empty()) {
        Play(clip);
        return;
    }
    // Every state present fades out, including one still fading in from an earlier call, so quick
    // successive fades overlap.
    for (auto& s : states_) {
        s.target = 0;
        s.fadeRate = 1 / fadeLength;
    }
    Start(clip, 0, fadeLength);
}

void AnimationMixer::Stop() {
    ++version_;
    states_.clear();
}

bool AnimationMixer::IsPlaying() const {
    // A clip that is fading out no longer counts as playing, though it is still sampled.
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return !s.finished && s.target > 0; });
}

bool AnimationMixer::IsPlaying(const std::string& name) const {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) {
        return !s.finished && s.target > 0 && s.binding.clip() && s.binding.clip()->name() == name;
    });
}

const AnimationClip* AnimationMixer::current() const { return states_.empty() ? nullptr : states_.back().binding.clip(); }

void AnimationMixer::FireEvents(State& s, float from, float to) {
    // Events of the passes between `from` and `to` (elapsed seconds), each once per pass.
    // Held here: an event may drop the state and with it the clip.
    const std::shared_ptr<const AnimationClip> held = s.binding.sharedClip();
    const AnimationClip& clip = *held;
    if (clip.events().empty() || !root_) return;
    const float len = clip.length();
    const bool wraps = clip.wrap() == AnimationClip::Wrap::Loop && len > 0;
    // Only a loop repeats its events. With length 1, going from 0.9 to 1.2 covers (0.9, 1] of one
    // pass and then (0, 0.2] of the next; the other modes compare events with the plain elapsed
    // time.
    float passStart = wraps ? std::floor(from / len) * len : 0;
    while (true) {
        const float lo = from - passStart, hi = std::min(to - passStart, wraps ? len : to - passStart);
        for (auto& e : clip.events()) {
            const bool first = from == 0 && e.time == 0;
            if ((e.time > lo || first) && e.time <= hi) {
                const unsigned version = version_;
                TypeRegistry::Invoke(*root_, e.method, e.args);
                // After a change `s` may dangle, so the remaining events of this step are dropped.
                if (version != version_ || !root_) return;
            }
        }
        if (!wraps || to - passStart <= len) break;
        passStart += len;
        from = passStart;
    }
}

void AnimationMixer::Advance(float dt) {
    if (!root_) {
        states_.clear();
        return;
    }
    const unsigned version = version_;
    for (size_t i = 0; i < states_.size(); ++i) {
        State& s = states_[i];
        const float before = s.elapsed;
        s.elapsed += dt;
        if (s.fadeRate > 0 && s.weight != s.target) {
            const float step = s.fadeRate * dt;
            s.weight = s.target > s.weight ? std::min(s.target, s.weight + step) : std::max(s.target, s.weight - step);
        }
        const AnimationClip* clip = s.binding.clip();
        if (!clip) continue;
        if (clip->wrap() == AnimationClip::Wrap::Once && s.elapsed >= clip->length()) s.finished = true;
        // States fading out fire no events. A zero step fires them only at the very start, which
        // serves the advance made by Play.
        if (s.target > 0 && (dt > 0 || before == 0)) {
            FireEvents(s, before, s.elapsed);
            if (version != version_) return;  // an event played another clip: that one has the stage
        }
    }
    // During a cross-fade the old pose is written in full and the new one goes over it by its
    // rising weight. The old state's falling weight then only decides when it is removed.
    bool first = true;
    for (auto& s : states_) {
        const AnimationClip* clip = s.binding.clip();
        if (!clip) continue;
        // The oldest state writes whole, so a lone fading-in state is not blended with nothing.
        s.binding.Sample(ClipBinding::LocalTime(*clip, s.elapsed), first ? 1.0f : s.weight);
        first = false;
    }
    // Removal comes after sampling, so a finished clip still writes its pose in the step in which
    // it ends.
    std::erase_if(states_, [](const State& s) { return (s.target == 0 && s.weight <= 0) || s.finished; });
}

}  // namespace arbook
