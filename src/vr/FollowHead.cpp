/*
 * Eases this object towards another transform from a per-frame routine that lives from OnEnable to
 * OnDisable.
 */
#include "vr/FollowHead.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(FollowHead, [](auto& t) {
    t.Field("followTransform", &FollowHead::followTransform);
    t.Field("smoothFollow", &FollowHead::smoothFollow);
    t.Field("smoothPosition", &FollowHead::smoothPosition);
    t.Field("smoothRotation", &FollowHead::smoothRotation);
});

void FollowHead::OnEnable() { routine_ = StartRoutine(this, Follow()); }

void FollowHead::OnDisable() { StopRoutine(this, routine_); }

Routine FollowHead::Follow() {
    // Clearing smoothFollow ends the routine; setting it again takes effect at the next OnEnable.
    while (smoothFollow) {
        // A missing target skips the frame without ending the routine.
        if (Transform* target = followTransform.get()) {
            Transform* self = transform();
            const float dt = Time::deltaTime();
            // At speed 5 and a dt of 0.02 this covers a tenth of the remaining distance, so the
            // motion slows as it closes in.
            self->set_position(Vectors::Lerp(self->position(), target->position(), smoothPosition * dt));
            self->set_rotation(Quat::Lerp(self->rotation(), target->rotation(), smoothRotation * dt));
        }
        co_await NextFrame{};
    }
}

}  // namespace arbook
