/*
 * Option setters that look the tween up by id on each call and write straight into its slot, so a
 * stale handle changes nothing.
 */
#include "platform/tween/Tween.h"

namespace arbook {

Tween& Tween::SetEase(Ease ease) {
    if (auto e = Find()) e.motion->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto e = Find(); e && !e.motion->started) e.motion->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoopCount(int passes) {
    if (auto e = Find()) {
        e.motion->loop = TweenLoop::Restart;
        // Counts the passes after the current one: 3 passes store 2, and 0 acts as 1.
        e.motion->loopsLeft = passes < 0 ? -1 : (passes > 0 ? passes - 1 : 0);
    }
    return *this;
}

Tween& Tween::SetLoopPingPong(int cycles) {
    if (auto e = Find()) {
        e.motion->loop = TweenLoop::PingPong;
        // A cycle is two passes, so 2 cycles store 3 further passes.
        e.motion->loopsLeft = cycles < 0 ? -1 : (cycles > 0 ? cycles * 2 - 1 : 0);
    }
    return *this;
}

Tween& Tween::SetOrientToPath(bool orient) {
    if (auto e = Find()) e.record->orientToPath = orient;
    return *this;
}

}  // namespace arbook
