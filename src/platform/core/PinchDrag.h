#pragma once
// Two fingers from a desktop pinch (a Ctrl + drag in a window): while it is held, two touches
// either side of the screen's centre, as far apart as the drag has spread them, so the
// components that read two-finger touches (the camera's pinch zoom) see a real pinch.

#include <vector>

#include "platform/core/Input.h"

namespace arbook {

class PinchDrag {
public:
    // Where the fingers start, apart, when the pinch begins; the closest they come.
    static constexpr float kStartApart = 200.0f;
    static constexpr float kClosest = 20.0f;

    // Adds this frame's two fingers to `touches` (none when no pinch is held or ending), for a
    // pinch that is `held` and spread by `drag` pixels since the last frame.
    void Apply(std::vector<Touch>& touches, bool held, float drag);
    // From the window's input (Input::pinchHeld, Input::TakePinchDrag).
    void Apply(std::vector<Touch>& touches) { Apply(touches, Input::pinchHeld(), Input::TakePinchDrag()); }

private:
    bool active_ = false;
    float apart_ = kStartApart;
};

}  // namespace arbook
