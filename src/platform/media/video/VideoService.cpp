/*
 * Drives the registered video players from two engine phase hooks: one moves their clocks on, the
 * other finishes their preparations. FrameSeconds() picks the step for the chosen clock. Both
 * passes walk a copy of the player list, so a handler can add, remove or destroy players while it
 * runs.
 */
#include "platform/media/video/VideoService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Time.h"
#include "platform/media/video/VideoPlayer.h"

namespace arbook {

namespace {
// Before the audio service's hook (order 0) in the same phase.
constexpr int kBeforeAudio = -100;
}  // namespace

VideoService::VideoService(Engine& engine) : engine_(engine) {
    advanceHook_ = engine_.AddPhaseHook(
        FramePhase::Advance, [this] { Advance(); }, kBeforeAudio);
    completeHook_ = engine_.AddPhaseHook(FramePhase::Completions, [this] { Complete(); });
}

VideoService::~VideoService() {
    engine_.RemovePhaseHook(advanceHook_);
    engine_.RemovePhaseHook(completeHook_);
}

void VideoService::Add(VideoPlayer* player) {
    // Removing first keeps a player from being listed twice, which would advance it twice a frame.
    Remove(player);
    players_.emplace_back(player);
}

void VideoService::Remove(VideoPlayer* player) {
    std::erase_if(players_, [player](const Ref<VideoPlayer>& p) { return !p || p.get() == player; });
}

int VideoService::playerCount() const {
    return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](auto& p) { return bool(p); }));
}

double VideoService::FrameSeconds() {
    if (clock_ == VideoClock::Wall) {
        const auto now = std::chrono::steady_clock::now();
        // The first step has no earlier wall time to subtract, so it takes the engine's step.
        const double dt =
            wallStarted_ ? std::chrono::duration<double>(now - lastWall_).count() : Time::unscaledDeltaTime();
        wallStarted_ = true;
        lastWall_ = now;
        return dt;
    }
    // The same step the audio service takes, so the picture and the sound keep one clock.
    double dt = Time::unscaledDeltaTime();
    const double now = Time::timeAsDouble();
    // Differences of engine time add up without rounding drift, but they are used only when they
    // match the unscaled step within a microsecond.
    if (lastEngineTime_ >= 0 && std::abs((now - lastEngineTime_) - dt) < 1e-6) dt = now - lastEngineTime_;
    lastEngineTime_ = now;
    return dt;
}

void VideoService::Advance() {
    // Called before the pause check so that the clock readings move on during a pause; otherwise
    // the first wall step afterwards would span the whole pause.
    const double dt = FrameSeconds();
    if (dt <= 0 || Application::isPaused()) return;
    std::erase_if(players_, [](const Ref<VideoPlayer>& p) { return !p; });
    snapshot_ = players_;
    const bool engineClock = clock_ == VideoClock::Engine;
    for (auto& p : snapshot_)
        if (VideoPlayer* player = p.get())
            Engine::Guard("VideoPlayer", player, [&] { player->AdvanceFrame(dt, engineClock); });
    snapshot_.clear();
}

void VideoService::Complete() {
    snapshot_ = players_;
    const bool engineClock = clock_ == VideoClock::Engine;
    for (auto& p : snapshot_)
        if (VideoPlayer* player = p.get())
            Engine::Guard("VideoPlayer", player, [&] { player->CompletePreparation(engineClock); });
    snapshot_.clear();
}

}  // namespace arbook
