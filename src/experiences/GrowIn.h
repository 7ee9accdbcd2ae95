#pragma once
// Grows an object in from nothing to its scale: the planets, pop-up figures and secondary bodies
// of the space and globe pages.
//
// The goal is the object's local scale when the grow-in starts, unless a grow-in of the same
// object is still running: then that one is cancelled and its goal kept. Without this, a second
// request during the first (an experience turned on twice in a row, a reset, a figure shown
// again) would take the half-grown scale, or zero, as the goal and leave the object small or
// invisible for good.

#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace arbook {

class SceneObject;

class GrowIn {
public:
    // Sets the local scale to zero now and tweens it to the goal over `duration` seconds after
    // `delay` seconds; returns the tween's id.
    static int Start(SceneObject* object, float duration, Ease ease, float delay = 0.0f);
    // The goal a grow-in of `object` started now would take.
    static Vec3 Goal(const SceneObject* object);
};

}  // namespace arbook
