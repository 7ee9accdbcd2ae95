#pragma once
// The marker the rover follows: after `delay` seconds it travels its route's points as a spline
// over `speed` seconds (the whole route, whatever the name says), easing in and out, and raises
// OnStart and OnComplete.

#include "platform/content/AuthoredEvent.h"
#include "platform/core/Component.h"

namespace arbook {

class TweenPath;

class MarsPathWaypoint : public Component {
public:
    // The route; the TweenPath on this object when not set.
    Ref<TweenPath> path;
    float speed = 50;
    float delay = 1;
    AuthoredEvent OnStart;
    AuthoredEvent OnComplete;

    void Start() override;
};

}  // namespace arbook
