/*
 * Grows one stalactite by tweening the vertical scale of its anchor from 0 to 1. Awake flattens
 * the anchor and puts the drip at the tip; GrowStalactite then runs the tween, which calls
 * FollowTip on its updates so that the sparkle and the drip keep up with the moving tip. StartDrip
 * is independent of the growth and may come before or after it.
 */
#include "fieldtrips/CaveVRStalactite.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/tween/Tweens.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CaveVRStalactite, [](auto& t) {
    t.Field("scaleAnchor", &CaveVRStalactite::scaleAnchor);
    t.Field("dripParticleSystem", &CaveVRStalactite::dripParticleSystem);
    t.Field("twinkleEffect", &CaveVRStalactite::twinkleEffect);
    t.Field("particleSystemAnchor", &CaveVRStalactite::particleSystemAnchor);
    t.Method("StartDrip", &CaveVRStalactite::StartDrip);
    t.Method("GrowStalactite", &CaveVRStalactite::GrowStalactite);
    // A missing twinkleEffect is not reported: the growth runs without a sparkle.
    t.Check([](const CaveVRStalactite& s, std::vector<std::string>& problems) {
        if (!s.scaleAnchor) problems.push_back("scaleAnchor is not set: the stalactite cannot grow");
        if (!s.particleSystemAnchor)
            problems.push_back("particleSystemAnchor is not set: the drip has no tip to fall from");
        if (!s.dripParticleSystem)
            problems.push_back("dripParticleSystem is not set: the stalactite does not drip");
    });
});

void CaveVRStalactite::Awake() {
    if (SceneObject* anchor = scaleAnchor.get()) {
        Vec3 s = anchor->transform()->localScale();
        // Only the height is flattened; the width and depth keep their set values. A scale of (2,
        // 3, 2) becomes (2, 0, 2) here and ends at (2, 1, 2) after growing.
        s.y = 0;
        anchor->transform()->set_localScale(s);
    } else {
        Log::Warning(FieldTripExit::Describe(*this) + ": scaleAnchor is not set, so it cannot grow");
    }
    // Done after the flattening, so the drip is placed by the tip of the flattened stalactite and
    // not by the full-height one.
    if (dripParticleSystem && particleSystemAnchor)
        dripParticleSystem->transform()->set_position(particleSystemAnchor->position());
}

// Copies the tip's position to both effects and leaves their scale alone. Either effect may be
// missing; without a tip nothing moves.
void CaveVRStalactite::FollowTip() {
    Transform* tip = particleSystemAnchor.get();
    if (!tip) return;
    if (Transform* twinkle = twinkleEffect.get()) twinkle->set_position(tip->position());
    if (ParticleSystem* drip = dripParticleSystem.get()) drip->transform()->set_position(tip->position());
}

void CaveVRStalactite::StartDrip() {
    if (ParticleSystem* drip = dripParticleSystem.get()) drip->Play(true);
}

void CaveVRStalactite::GrowStalactite() {
    SceneObject* anchor = scaleAnchor.get();
    if (!anchor) return;
    // The tween runs for seconds and its callbacks can come after this component is gone, so they
    // check a Ref first.
    Ref<CaveVRStalactite> self(this);
    Tweens::ScaleY(anchor, 1.0f, Random::Range(kMinGrowSeconds, kMaxGrowSeconds))
        .SetEase(Ease::InOutSine)
        .OnUpdate([self] {
            if (self) self->FollowTip();
        })
        .OnComplete([self] {
            if (!self) return;
            // Follows once more at the end, so the drip rests at the final tip even if the last
            // update came earlier.
            self->FollowTip();
            // The sparkle goes with the end of the growth; the drip stays.
            if (Transform* twinkle = self->twinkleEffect.get()) twinkle->sceneObject()->SetActive(false);
        });
}

}  // namespace arbook
