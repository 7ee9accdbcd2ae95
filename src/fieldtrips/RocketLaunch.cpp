/*
 * Swings a rocket in short tweens and then flies it. Each swing's completion starts the next
 * through Shake, so the shaking runs on until Launch cancels the rocket's tweens, straightens it
 * and hands over to Fly. The callbacks hold the component by Ref and test it, since it may be gone
 * when a tween ends.
 */
#include "fieldtrips/RocketLaunch.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RocketLaunch, [](auto& t) {
    t.Field("shakeMultiplier", &RocketLaunch::shakeMultiplier);
    t.Field("flySpeed", &RocketLaunch::flySpeed);
    t.Field("Rocket", &RocketLaunch::Rocket);
    t.Method("Shake", [](RocketLaunch& r) { r.Shake(); });
    t.Method("Launch", [](RocketLaunch& r) { r.Launch(); });
    t.Check([](const RocketLaunch& r, std::vector<std::string>& problems) {
        if (!r.Rocket) problems.push_back("Rocket is not set: there is nothing to shake or fly");
    });
});

void RocketLaunch::Start() {
    startPosition = transform()->localPosition();
    startRotation = transform()->localRotation();
    recorded_ = true;
    if (!Rocket)
        Log::Warning(FieldTripExit::Describe(*this) + ": Rocket is not set, so nothing shakes or flies");
}

void RocketLaunch::Shake(float multiplier) {
    SceneObject* rocket = Rocket.get();
    if (!rocket) return;
    const Vec3 upright = Quat::ToEuler(startRotation);
    Ref<RocketLaunch> self(this);
    // With multiplier 3 this swing ends at a random roll from 0 to 3 degrees and the next, called
    // with -3, from 0 to -3.
    Tweens::Rotate(rocket, Vec3(upright.x, upright.y, Random::Range(0.0f, multiplier)), kSwingSeconds)
        .OnComplete([self, multiplier] {
            if (self) self->Shake(-multiplier);
        });
}

void RocketLaunch::Launch(float speed) {
    SceneObject* rocket = Rocket.get();
    if (!rocket) return;
    // The swing under way must go first, or it would turn the rocket while the next tween
    // straightens it.
    Tweens::Cancel(rocket);
    Ref<RocketLaunch> self(this);
    Tweens::Rotate(rocket, Quat::ToEuler(startRotation), kSwingSeconds).OnComplete([self, speed] {
        if (self) self->Fly(speed);
    });
}

void RocketLaunch::Fly(float speed) {
    // InQuart starts very slowly: after 5 of the 10 seconds the rocket has covered 1/16 of the
    // way.
    if (SceneObject* rocket = Rocket.get())
        Tweens::MoveLocalY(rocket, speed * 10, kFlySeconds).SetEase(Ease::InQuart);
}

void RocketLaunch::OnDisable() {
    if (SceneObject* rocket = Rocket.get()) Tweens::Cancel(rocket);
    // Before Start has run there is no recorded pose, and restoring would write the default one.
    if (!recorded_) return;
    transform()->set_localPosition(startPosition);
    transform()->set_localRotation(startRotation);
}

}  // namespace arbook
