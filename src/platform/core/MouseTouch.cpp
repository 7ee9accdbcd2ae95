/*
 * Turns a button state and position into one finger's touch sequence, remembering the press and
 * last position between calls.
 */
#include "platform/core/MouseTouch.h"

namespace arbook {

void MouseTouch::Apply(std::vector<Touch>& touches, bool held, Vec2 position) {
    if (!held && !down_) return;
    TouchPhase phase = TouchPhase::Stationary;
    if (!down_) {
        down_ = true;
        last_ = position;
        phase = TouchPhase::Began;
    } else if (!held) {
        // The release still adds a touch, carrying any final movement in its delta.
        down_ = false;
        phase = TouchPhase::Ended;
    } else if (position != last_) {
        phase = TouchPhase::Moved;
    }
    touches.push_back(
        Touch{kFinger, position, phase == TouchPhase::Began ? Vec2(0) : position - last_, phase, 1});
    last_ = position;
}

}  // namespace arbook
