#pragma once
// The engine's video players: it moves every player's clock on in step 6 of the frame (before
// the audio mixer renders the frame's sound, so a player's sound knows where its picture ends)
// and finishes their preparations in step 10.

#include <chrono>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"

namespace arbook {

class VideoPlayer;

// Which clock the players follow: the engine's (headless runs: exactly repeatable, waiting for
// the decoder) or the wall clock (a window: frames dropped rather than the engine held up).
enum class VideoClock { Engine, Wall };

class VideoService final : public EngineService {
public:
    explicit VideoService(Engine& engine);
    ~VideoService() override;

    // Process-wide; `arbook play --window` chooses the wall clock.
    static VideoClock clock() { return clock_; }
    static void set_clock(VideoClock clock) { clock_ = clock; }

    void Add(VideoPlayer* player);
    void Remove(VideoPlayer* player);
    int playerCount() const;

private:
    void Advance();
    void Complete();
    double FrameSeconds();

    static inline VideoClock clock_ = VideoClock::Engine;
    Engine& engine_;
    int advanceHook_ = 0;
    int completeHook_ = 0;
    std::vector<Ref<VideoPlayer>> players_;
    std::vector<Ref<VideoPlayer>> snapshot_;
    double lastEngineTime_ = -1.0;
    bool wallStarted_ = false;
    std::chrono::steady_clock::time_point lastWall_;
};

}  // namespace arbook
