/*
 * Keeps the frame clock as static state: BeginFrame adds each step to the sums, and the getters
 * read them as floats.
 */
#pragma once
// The engine clock. Headless runs step a fixed dt, so every run is exactly repeatable.

namespace arbook {

class Time {
public:
    // Scaled when read, so a new time scale changes this at once, while time() keeps the step
    // already added.
    static float deltaTime() { return static_cast<float>(delta_ * timeScale_); }
    static float unscaledDeltaTime() { return static_cast<float>(delta_); }
    static float time() { return static_cast<float>(time_); }
    static double timeAsDouble() { return time_; }
    static float unscaledTime() { return static_cast<float>(unscaledTime_); }
    // The same sum as unscaledTime, so it does not move within a frame.
    static float realtimeSinceStartup() { return static_cast<float>(unscaledTime_); }
    static long frameCount() { return frameCount_; }
    static float fixedDeltaTime() { return static_cast<float>(fixedDelta_); }
    static void set_fixedDeltaTime(float v) { fixedDelta_ = v; }
    static float timeScale() { return static_cast<float>(timeScale_); }
    // Negative scales become 0, which pauses scaled time instead of reversing it.
    static void set_timeScale(float v) { timeScale_ = v < 0 ? 0 : v; }

    // Engine only.
    static void BeginFrame(double dt);
    static void Reset();

private:
    static inline double delta_ = 0.0;
    static inline double time_ = 0.0;
    static inline double unscaledTime_ = 0.0;
    static inline long frameCount_ = 0;
    static inline double fixedDelta_ = 0.02;
    static inline double timeScale_ = 1.0;
};

}  // namespace arbook
