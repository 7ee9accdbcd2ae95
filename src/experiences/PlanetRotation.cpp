#include "experiences/PlanetRotation.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PlanetRotation,
                          [](auto& t) { t.Field("DegreesPerFrame", &PlanetRotation::DegreesPerFrame); });

void PlanetRotation::OnEnable() {
    rotating = true;
    RoutineScheduler& scheduler = RoutineScheduler::Instance();
    // Disabled and enabled again before the old spin saw the flag drop: one spin, not two.
    scheduler.Kill(rotationHandle);
    rotationHandle = scheduler.Run(Spin(), this);
}

void PlanetRotation::OnDisable() { rotating = false; }

Routine PlanetRotation::Spin() {
    while (rotating) {
        transform()->Rotate(Vec3(0, DegreesPerFrame * Time::deltaTime(), 0));
        co_await NextFrame{};
    }
}

}  // namespace arbook
