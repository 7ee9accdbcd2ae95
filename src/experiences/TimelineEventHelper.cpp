/*
 * Gives timeline events named operations on their own object: scale tweens, particle control and
 * animation playback. The scale operations share a remembered scale that is recorded once, and the
 * particle operations share a cached component reference. A missing particle system is ignored
 * silently, whereas a missing animation is logged.
 */
#include "experiences/TimelineEventHelper.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/timeline/Animation.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(TimelineEventHelper, [](auto& t) {
    t.Method("StartParticleSystem", &TimelineEventHelper::StartParticleSystem);
    t.Method("StopParticleSystem", &TimelineEventHelper::StopParticleSystem);
    t.Method("ResetAndPlayParticleSystem", &TimelineEventHelper::ResetAndPlayParticleSystem);
    t.Method("SetInitialScale", &TimelineEventHelper::SetInitialScale);
    t.Method("ScaleObjectIn", &TimelineEventHelper::ScaleObjectIn);
    t.Method("ScaleObjectOut", &TimelineEventHelper::ScaleObjectOut);
    t.Method("PlayAnimation", &TimelineEventHelper::PlayAnimation);
    t.Method("FadeOut", &TimelineEventHelper::FadeOut);
});

void TimelineEventHelper::StartParticleSystem() {
    if (ParticleSystem* p = CacheComponent(particles)) p->Play(true);
}

void TimelineEventHelper::StopParticleSystem() {
    if (ParticleSystem* p = CacheComponent(particles))
        p->Stop(true, ParticleSystemStopBehavior::StopEmitting);
}

void TimelineEventHelper::ResetAndPlayParticleSystem() {
    if (ParticleSystem* p = CacheComponent(particles)) {
        // Rewinds before playing, so the effect starts from time 0 and not from where it had got
        // to.
        p->set_time(0);
        p->Play(true);
    }
}

void TimelineEventHelper::SetInitialScale() {
    // The first call wins; later calls may come while the object is shrunk or in mid-tween, and
    // must not overwrite the remembered scale.
    if (initialized) return;
    initialScale = transform()->localScale();
    initialized = true;
}

void TimelineEventHelper::ScaleObjectIn(float time) {
    // Has to run before the scale is zeroed, or zero would be remembered as the target. An object
    // at scale 2 stores 2, drops to 0 and grows to 2; a later call still aims at 2. OutBack
    // overshoots slightly before settling.
    SetInitialScale();
    transform()->set_localScale(Vec3(0));
    Tweens::Scale(sceneObject(), initialScale, time).SetEase(Ease::OutBack);
}

void TimelineEventHelper::ScaleObjectOut(float time) {
    Tweens::Scale(sceneObject(), Vec3(0), time).SetEase(Ease::InBack);
}

void TimelineEventHelper::PlayAnimation() {
    if (Animation* a = GetComponent<Animation>())
        a->Play();
    else
        Log::Error("No Animation on object to play in timeline!");
}

}  // namespace arbook
