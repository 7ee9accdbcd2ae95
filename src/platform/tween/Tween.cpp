#include "platform/tween/Tween.h"

namespace arbook {

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = Record()) r->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto* r = Record(); r && !r->started) r->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoopCount(int passes) {
    if (auto* r = Record()) {
        r->loop = TweenLoop::Restart;
        r->loopsLeft = passes < 0 ? -1 : (passes > 0 ? passes - 1 : 0);
    }
    return *this;
}

Tween& Tween::SetLoopPingPong(int cycles) {
    if (auto* r = Record()) {
        r->loop = TweenLoop::PingPong;
        r->loopsLeft = cycles < 0 ? -1 : (cycles > 0 ? cycles * 2 - 1 : 0);
    }
    return *this;
}

Tween& Tween::SetOrientToPath(bool orient) {
    if (auto* r = Record()) r->orientToPath = orient;
    return *this;
}

}  // namespace arbook
