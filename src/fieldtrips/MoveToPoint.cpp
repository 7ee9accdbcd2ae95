/*
 * Places an object at its start point whenever it is enabled and runs a routine that steps it
 * toward the target once per frame. Without both ends set it warns and leaves the object where it
 * is.
 */
#include "fieldtrips/MoveToPoint.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MoveToPoint, [](auto& t) {
    t.Field("target", &MoveToPoint::target);
    t.Field("start", &MoveToPoint::start);
    t.Field("moveSpeed", &MoveToPoint::moveSpeed);
    t.Check([](const MoveToPoint& m, std::vector<std::string>& problems) {
        if (!m.target) problems.push_back("target is not set: the object has nowhere to go");
        if (!m.start) problems.push_back("start is not set: the object has nowhere to start from");
    });
});

void MoveToPoint::OnEnable() {
    if (!target || !start) {
        Log::Warning(FieldTripExit::Describe(*this) + ": target and start must both be set to move");
        return;
    }
    transform()->set_position(start->position());
    StartRoutine(this, Move());
}

Routine MoveToPoint::Move() {
    // Fetched anew each frame, so a moving target is followed and a vanished one ends the routine.
    while (Transform* goal = target.get()) {
        // Exact equality relies on MoveTowards stopping on the goal: 0.03 away with a step of
        // 0.04, it lands there.
        if (transform()->position() == goal->position()) break;
        transform()->set_position(
            Vectors::MoveTowards(transform()->position(), goal->position(), moveSpeed * Time::deltaTime()));
        co_await NextFrame{};
    }
}

}  // namespace arbook
