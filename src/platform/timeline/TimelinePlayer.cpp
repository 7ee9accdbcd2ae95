/*
 * Runs a timeline asset against scene objects. Bind resolves each track to an object and merges
 * signals and cues into one time-sorted list; Evaluate then sets active states and animation poses
 * for a given time, and FireBetween triggers the events a time step passes. Play, Stop and
 * set_time change the state and time that Advance moves on each frame. Bindings belong to one
 * asset, so they are rebuilt when another is played or sought.
 */
#include "platform/timeline/TimelinePlayer.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/timeline/AudioCues.h"
#include "platform/timeline/TimelineSystem.h"

namespace arbook {

namespace {
// A pass of a looping timeline shorter than this is not repeated within one frame: a zero-length
// loop would otherwise spin for ever.
constexpr double kMinLoopPass = 1e-4;
}  // namespace

void TimelinePlayer::OnEnable() {
    if (auto* e = Engine::Current()) TimelineSystem::Of(*e).Add(this);
    // This runs on each enable, not just the first. OnDisable has reset the time to 0, so a player
    // enabled again starts over.
    if (playOnAwake && asset) Play();
}

void TimelinePlayer::OnDisable() { Stop(); }

void TimelinePlayer::set_asset(std::shared_ptr<TimelineAsset> a) {
    if (a == asset) return;
    // Stopping comes before the swap so that post-playback states go to the objects of the old
    // asset. The new one is bound by the next Play or set_time.
    if (state_ != State::Stopped) Stop();
    asset = std::move(a);
}

SceneObject* TimelinePlayer::Resolve(const TimelineAsset::Track& track) const {
    // A binding for the track decides the result even if its object is gone: null is returned and
    // the target path is not tried.
    for (auto& b : bindings)
        if (b.track == track.name) return b.object.get();
    if (track.target.empty()) return sceneObject();
    if (Transform* t = transform()->Find(track.target)) return t->sceneObject();
    Scene* scene = sceneObject()->scene();
    if (!scene) return nullptr;
    const auto slash = track.target.find('/');
    // For "Root/Arm/Hand" the root name is "Root" and the rest, "Arm/Hand", is looked up below it.
    // Without a slash the whole target is the root name. If several roots share the name, the
    // search goes on until one has the child.
    const std::string rootName = track.target.substr(0, slash);
    for (SceneObject* root : scene->GetRootObjects()) {
        if (root->name() != rootName) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform()->Find(track.target.substr(slash + 1))) return t->sceneObject();
    }
    return nullptr;
}

void TimelinePlayer::Bind() {
    ++bindVersion_;
    // Bound tracks point into the asset, so this reference keeps it alive even after `asset` is
    // replaced.
    held_ = asset;
    boundAsset_ = asset.get();
    bound_.clear();
    events_.clear();
    if (!asset) return;
    const auto& tracks = asset->tracks();
    for (size_t i = 0; i < tracks.size(); ++i) {
        const auto& track = tracks[i];
        BoundTrack b;
        b.track = &track;
        b.target = Resolve(track);
        // An audio track needs no object: FireBetween falls back to the player's own.
        if (!b.target && track.kind != TimelineAsset::TrackKind::Audio)
            Log::Warning("Timeline '" + asset->source() + "' track " + std::to_string(i) + ": no object '" + track.target +
                         "' for '" + sceneObject()->name() + "'");
        if (b.target) b.activeAtPlay = b.target->activeSelf();
        if (track.kind == TimelineAsset::TrackKind::Animation && b.target)
            for (auto& part : track.parts) {
                // One binding is made per part, in the same order, since Evaluate pairs them by
                // index.
                b.parts.emplace_back();
                b.parts.back().Bind(b.target.get(), part.clip);
            }
        for (size_t k = 0; k < track.signals.size(); ++k) events_.push_back({track.signals[k].time, i, k});
        for (size_t k = 0; k < track.cues.size(); ++k) events_.push_back({track.cues[k].time, i, k});
        // A track without a target is added too, so an event's track number is valid for both
        // `bound_` and the asset's tracks.
        bound_.push_back(std::move(b));
    }
    // FireBetween stops at the first later event and so needs ascending times. The stable sort
    // keeps events of equal time in track order, with a track's signals before its cues.
    std::stable_sort(events_.begin(), events_.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

void TimelinePlayer::Play() {
    if (!asset) return;
    if (state_ == State::Playing) return;
    // Going on from a pause keeps the bindings and the time. If the asset was changed meanwhile,
    // the code below binds the new one and starts at 0.
    if (state_ == State::Paused && boundAsset_ == asset.get()) {
        state_ = State::Playing;
        return;
    }
    // From a time set while stopped, else from the start (after Stop or a held end).
    const double start = boundAsset_ == asset.get() && time_ < asset->duration() ? time_ : 0;
    Bind();
    state_ = State::Playing;
    time_ = start;
    // Events at 0 are left for the first Advance. When starting at a later time, an event exactly
    // at that time does not fire.
    passStart_ = start == 0;
    Evaluate(start);
}

void TimelinePlayer::Stop() {
    if (state_ == State::Stopped && time_ == 0) return;
    const bool wasRunning = state_ != State::Stopped;
    state_ = State::Stopped;
    time_ = 0;
    passStart_ = false;
    // Only a run that was playing or paused applies these; resetting a time set while stopped
    // leaves the objects as they are.
    if (wasRunning) ApplyPostPlayback();
}

void TimelinePlayer::Pause() {
    if (state_ == State::Playing) state_ = State::Paused;
}

void TimelinePlayer::Resume() {
    if (state_ == State::Paused) state_ = State::Playing;
}

void TimelinePlayer::set_time(double t) {
    if (!asset) return;
    if (boundAsset_ != asset.get()) Bind();
    time_ = std::clamp(t, 0.0, static_cast<double>(asset->duration()));
    // Seeking to 0 makes the events at 0 due again in the next Advance.
    passStart_ = time_ == 0;
    Evaluate(time_);
}

void TimelinePlayer::ApplyPostPlayback() {
    for (auto& b : bound_) {
        if (b.track->kind != TimelineAsset::TrackKind::Activation || !b.target) continue;
        switch (b.track->postPlayback) {
            case TimelineAsset::PostPlayback::Active: b.target->SetActive(true); break;
            case TimelineAsset::PostPlayback::Inactive: b.target->SetActive(false); break;
            case TimelineAsset::PostPlayback::Revert: b.target->SetActive(b.activeAtPlay); break;
            case TimelineAsset::PostPlayback::LeaveAsIs: break;
        }
    }
}

void TimelinePlayer::Evaluate(double t) {
    const double end = boundAsset_ ? boundAsset_->duration() : 0;
    for (auto& b : bound_) {
        if (!b.target) continue;
        const auto& track = *b.track;
        if (track.kind == TimelineAsset::TrackKind::Activation) {
            // With a duration of 6, a clip from 1 to 4 is on at 1 and off at 4, while one from 4
            // to 6 is still on at 6.
            bool on = false;
            // A clip that reaches the end of the timeline stays on for its last frame.
            for (auto& s : track.spans) on = on || (t >= s.start && (t < s.end || (t >= end && s.end >= end)));
            b.target->SetActive(on);
        } else if (track.kind == TimelineAsset::TrackKind::Animation) {
            for (size_t k = 0; k < track.parts.size() && k < b.parts.size(); ++k) {
                const auto& part = track.parts[k];
                // Parts must be in ascending order of start, as the loop ends at the first one not
                // yet begun. Later parts are sampled last, over earlier ones.
                if (t < part.start) break;
                // Time is capped at the part's end to hold the last pose: start 1, end 3 and speed
                // 2 give (3 - 1) * 2 = 4 at t = 5.
                const double local = (std::min(t, static_cast<double>(part.end)) - part.start) * part.speed;
                b.parts[k].Sample(ClipBinding::LocalTime(*part.clip, static_cast<float>(local)), 1);
            }
        }
    }
}

void TimelinePlayer::FireBetween(double from, double to, bool includeFrom) {
    // Handles of what is fired: a signal may stop, replay or destroy this player.
    Ref<TimelinePlayer> self(this);
    const unsigned version = bindVersion_;
    for (size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];
        // The start of the step is normally excluded and its end included. With steps 2.25 to 2.5
        // and 2.5 to 2.75, a signal at 2.5 fires in the first only.
        if (e.time < from || (e.time == from && !includeFrom)) continue;
        if (e.time > to) break;
        // A signal that stops and replays the timeline leaves the state at Playing, so only the
        // version shows that the event list was rebuilt.
        if (!self || state_ != State::Playing || bindVersion_ != version) return;
        const BoundTrack& b = bound_[e.track];
        const auto& track = *b.track;
        if (track.kind == TimelineAsset::TrackKind::Signal) {
            if (!b.target) continue;
            const TimedCall& call = track.signals[e.index];
            TypeRegistry::Invoke(*b.target, call.method, call.args);
        } else if (track.kind == TimelineAsset::TrackKind::Audio) {
            AudioCues::Play(track.cues[e.index].item, b.target ? static_cast<Object*>(b.target.get()) : sceneObject());
        }
    }
}

void TimelinePlayer::Advance(float dt) {
    if (state_ != State::Playing || !asset) return;
    if (boundAsset_ != asset.get()) {  // the asset field was replaced under a running player
        Play();
        return;
    }
    Ref<TimelinePlayer> self(this);
    const double end = asset->duration();
    double remaining = dt;
    while (true) {
        const double from = time_;
        // Each round goes no further than the end and carries the rest over. With duration 6, time
        // 5.75 and dt 0.5, a looping player goes to 6, then from 0 to 0.25.
        const double to = std::min(from + remaining, end);
        remaining -= to - from;
        time_ = to;
        Evaluate(to);
        const bool includeFrom = passStart_;
        // Cleared before firing, because a signal that replays the timeline sets the flag again
        // for its new pass.
        passStart_ = false;
        FireBetween(from, to, includeFrom);
        if (!self || state_ != State::Playing) return;
        if (to < end) return;
        // The pass is over.
        if (wrapMode == TimelineWrapMode::Loop) {
            time_ = 0;
            passStart_ = true;
            // If the step ended exactly at the end, the last frame stays visible now and the new
            // pass begins with the next Advance.
            if (remaining <= 0 || end < kMinLoopPass) return;
            continue;
        }
        Finish();
        return;
    }
}

void TimelinePlayer::Finish() {
    if (wrapMode == TimelineWrapMode::Hold) {
        state_ = State::Stopped;  // time stays at the end, and with it the last frame
        return;
    }
    // The state is still Playing here, which makes Stop apply the post-playback states.
    Stop();
}

}  // namespace arbook

ARBOOK_REGISTER_ENUM(arbook::TimelineWrapMode, {{"Hold", arbook::TimelineWrapMode::Hold},
                                                {"Loop", arbook::TimelineWrapMode::Loop},
                                                {"None", arbook::TimelineWrapMode::None}});
ARBOOK_REGISTER_RECORD(arbook::TimelineBinding, [](auto& t) {
    t.Field("track", &arbook::TimelineBinding::track);
    t.Field("object", &arbook::TimelineBinding::object);
});
ARBOOK_REGISTER_COMPONENT(arbook::TimelinePlayer, [](auto& t) {
    t.Field("asset", &arbook::TimelinePlayer::asset);
    t.Field("playOnAwake", &arbook::TimelinePlayer::playOnAwake);
    t.Field("wrapMode", &arbook::TimelinePlayer::wrapMode);
    t.Field("bindings", &arbook::TimelinePlayer::bindings);
    t.Method("Play", &arbook::TimelinePlayer::Play);
    t.Method("Stop", &arbook::TimelinePlayer::Stop);
    t.Method("Pause", &arbook::TimelinePlayer::Pause);
    t.Method("Resume", &arbook::TimelinePlayer::Resume);
});
