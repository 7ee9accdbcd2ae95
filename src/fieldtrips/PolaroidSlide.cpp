/*
 * Drives a photo through two stages: OnEnable resets it to its start point and makes it swell, and
 * Throw starts the routine that shrinks it, carries it to the target and sets its resting
 * rotation. The scale stored on the first enable is shared by both stages, as the base for the
 * swelling and as the size to shrink back to.
 */
#include "fieldtrips/PolaroidSlide.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PolaroidSlide, [](auto& t) {
    t.Field("target", &PolaroidSlide::target);
    t.Field("start", &PolaroidSlide::start);
    t.Field("rotateSpeed", &PolaroidSlide::rotateSpeed);
    t.Field("targetZRotation", &PolaroidSlide::targetZRotation);
    t.Field("moveSpeed", &PolaroidSlide::moveSpeed);
    t.Method("Throw", &PolaroidSlide::Throw);
    t.Check([](const PolaroidSlide& p, std::vector<std::string>& problems) {
        if (!p.target) problems.push_back("target is not set: the photo has no place to fly to");
        if (!p.start) problems.push_back("start is not set: the photo has no place to pop up at");
        if (p.moveSpeed <= 0)
            problems.push_back("moveSpeed is " + std::to_string(p.moveSpeed) +
                               ": the photo would never arrive");
    });
});

void PolaroidSlide::OnEnable() {
    if (Transform* from = start.get())
        transform()->set_position(from->position());
    else
        Log::Warning(FieldTripExit::Describe(*this) + ": start is not set, so it pops up where it stands");
    // Read only once, because a later enable may find the photo still swollen: from a scale of 1
    // it swells to 2, and taking that as the new base would make it 4.
    if (!_initialized) _startScale = transform()->localScale();
    transform()->set_localScale(_startScale);
    Tweens::Scale(sceneObject(), _startScale * 2.0f, kPopSeconds).SetEase(Ease::OutBack);
    transform()->set_rotation(Quat::Euler(90, 0, 0));
    _initialized = true;
    arrived_ = false;
}

void PolaroidSlide::Throw() {
    if (!target) {
        Log::Warning(FieldTripExit::Describe(*this) + ": target is not set, so it stays where it popped up");
        return;
    }
    StartRoutine(this, Fly());
}

Routine PolaroidSlide::Fly() {
    // The shrinking runs beside the flight and does not delay it: at speed 2, a target 4 units
    // away is reached after about 2 seconds, the shrinking done after half a second.
    Tweens::Scale(sceneObject(), _startScale, kShrinkSeconds);
    while (Transform* goal = target.get()) {
        if (transform()->position() == goal->position()) break;
        const float dt = Time::deltaTime();
        transform()->set_position(
            Vectors::MoveTowards(transform()->position(), goal->position(), moveSpeed * dt));
        transform()->Rotate(Vectors::forward, rotateSpeed * dt, Space::Self);
        co_await NextFrame{};
    }
    // The turning in flight can stop at any angle, so the resting rotation is set outright.
    transform()->set_rotation(Quat::Euler(90, 0, targetZRotation));
    arrived_ = true;
}

}  // namespace arbook
