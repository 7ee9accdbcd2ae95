#include "experiences/StretchIn.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(StretchIn, [](auto& t) {
    t.Field("timeToScaleIn", &StretchIn::timeToScaleIn);
    t.Method("ScaleIn", &StretchIn::ScaleIn);
});

void StretchIn::Start() {
    const Vec3 authored = transform()->localScale();
    scalingFactor = authored.y;
    // The depth takes the authored height, as the page models were made for.
    transform()->set_localScale(Vec3(authored.x, 0.0f, authored.y));
    Vec3 p = transform()->localPosition();
    p.y -= 0.5f * scalingFactor;
    transform()->set_localPosition(p);
}

void StretchIn::ScaleIn() { RoutineScheduler::Instance().Run(Stretch(), this); }

Routine StretchIn::Stretch() {
    float elapsed = 0.0f;
    while (elapsed < timeToScaleIn) {
        const float dt = Time::deltaTime();
        elapsed += dt;
        // The last step is not clipped: the totals may pass scalingFactor by one frame's share.
        const float step = scalingFactor * dt / timeToScaleIn;
        Vec3 s = transform()->localScale();
        s.y += step;
        transform()->set_localScale(s);
        Vec3 p = transform()->localPosition();
        p.y += step;
        transform()->set_localPosition(p);
        co_await NextFrame{};
    }
}

}  // namespace arbook
