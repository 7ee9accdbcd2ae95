/*
 * Advances the clock by one frame, or returns it and its settings to their starting values.
 */
#include "platform/core/Time.h"

namespace arbook {

void Time::BeginFrame(double dt) {
    delta_ = dt;
    time_ += dt * timeScale_;
    unscaledTime_ += dt;
    ++frameCount_;
}

void Time::Reset() {
    delta_ = 0.0;
    time_ = 0.0;
    unscaledTime_ = 0.0;
    frameCount_ = 0;
    fixedDelta_ = 0.02;
    timeScale_ = 1.0;
}

}  // namespace arbook
