/*
 * Puts a marker on the first point of its route and hands the journey to a tween, which raises the
 * two authored events as it starts and ends. The registered check looks for the same faults that
 * make Start give up, a missing route or one too short, and also for a speed that is not positive.
 */
#include "fieldtrips/MarsPathWaypoint.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/tween/TweenPath.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MarsPathWaypoint, [](auto& t) {
    t.Field("path", &MarsPathWaypoint::path);
    t.Field("speed", &MarsPathWaypoint::speed);
    t.Field("delay", &MarsPathWaypoint::delay);
    t.Field("OnStart", &MarsPathWaypoint::OnStart);
    t.Field("OnComplete", &MarsPathWaypoint::OnComplete);
    t.Check([](const MarsPathWaypoint& w, std::vector<std::string>& problems) {
        // The fallback to a TweenPath beside it can only be looked up once the component sits on a
        // scene object.
        const TweenPath* route =
            w.path ? w.path.get() : (w.sceneObject() ? w.GetComponent<TweenPath>() : nullptr);
        if (!route)
            problems.push_back(
                "path is not set and there is no TweenPath beside it: the marker has no route");
        else if (route->points.size() < 2)
            problems.push_back("path has " + std::to_string(route->points.size()) +
                               " point(s): a route needs two");
        if (w.speed <= 0)
            problems.push_back("speed is " + std::to_string(w.speed) +
                               ": the route's seconds must be positive");
    });
});

void MarsPathWaypoint::Start() {
    if (!path) path = GetComponent<TweenPath>();
    TweenPath* route = path.get();
    if (!route || route->points.size() < 2) {
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": path has no route of two points or more, so the marker stays");
        return;
    }
    // Set before the tween is made, so the marker waits out the delay at the route's start; with
    // delay 1 and speed 50 it arrives about 51 seconds later.
    transform()->set_position(route->points.front());
    Ref<MarsPathWaypoint> self(this);
    Tweens::MoveSpline(sceneObject(), route->points, speed)
        .SetDelay(delay)
        .SetEase(Ease::InOutQuad)
        .OnStart([self] {
            if (self) self->OnStart.Invoke();
        })
        .OnComplete([self] {
            if (self) self->OnComplete.Invoke();
        });
}

}  // namespace arbook
