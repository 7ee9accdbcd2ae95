#pragma once
// A window's mouse as one finger: while its left button is held (without Ctrl, which pinches), a
// touch where the mouse is, so a click taps and a drag drags (a scroll list, a slider) as on a phone.

#include <vector>

#include "platform/core/Input.h"

namespace arbook {

class MouseTouch {
public:
    static constexpr int kFinger = 30;

    // Adds this frame's touch to `touches` (none when the button is up and was up).
    void Apply(std::vector<Touch>& touches, bool held, Vec2 position);
    // From the window's input (Input::mouseHeld, Input::mousePosition, Input::pinchHeld).
    void Apply(std::vector<Touch>& touches) {
        Apply(touches, Input::mouseHeld() && !Input::pinchHeld(), Input::mousePosition());
    }

private:
    bool down_ = false;
    Vec2 last_{0};
};

}  // namespace arbook
