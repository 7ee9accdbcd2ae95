/*
 * Turns a held pinch and its drag into two mirrored touches about the screen's centre, keeping the
 * spread between calls and resetting it at each start.
 */
#include "platform/core/PinchDrag.h"

#include <algorithm>

#include "platform/core/Screen.h"

namespace arbook {

namespace {
// Finger ids clear of the input script's and the taps'.
constexpr int kFirstFinger = 40;
}  // namespace

void PinchDrag::Apply(std::vector<Touch>& touches, bool held, float drag) {
    if (!held && !active_) return;
    TouchPhase phase = TouchPhase::Stationary;
    float moved = 0;
    if (!active_) {
        active_ = true;
        apart_ = kStartApart;
        phase = TouchPhase::Began;
    } else if (!held) {
        active_ = false;
        phase = TouchPhase::Ended;
    } else {
        const float before = apart_;
        apart_ = std::max(kClosest, apart_ + drag);
        // Measured after the limit, so the deltas match the real travel: from 30 apart, a drag of
        // -25 stops at 20, and each finger moves 5 inwards.
        moved = apart_ - before;
        if (moved != 0) phase = TouchPhase::Moved;
    }
    const Vec2 centre(Screen::width() * 0.5f, Screen::height() * 0.5f);
    const Vec2 half(apart_ * 0.5f, 0), step(moved * 0.5f, 0);
    touches.push_back(Touch{kFirstFinger, centre - half, -step, phase, 1});
    touches.push_back(Touch{kFirstFinger + 1, centre + half, step, phase, 1});
}

}  // namespace arbook
