/*
 * Pulses an object's scale against a limit that Start derives from the scale it finds.
 */
#include "space/Scales.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Scales, [](auto& t) {
    t.Field("speed_", &Scales::speed_);
    t.Field("scaleMax_", &Scales::scaleMax_);
});

void Scales::Start() {
    prevScale = transform()->localScale();
    MaxScaleX = prevScale.x + scaleMax_;
}

void Scales::Update() {
    Transform* t = transform();
    // X is tested before the step, so the last step may overshoot: starting at 1 with the default
    // fields, the limit is 4 and 3.99 still grows.
    if (t->localScale().x < MaxScaleX)
        t->set_localScale(t->localScale() + Vec3(speed_ * Time::deltaTime()));
    else
        t->set_localScale(prevScale);
}

}  // namespace arbook
