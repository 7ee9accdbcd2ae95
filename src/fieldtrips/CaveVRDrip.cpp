/*
 * Turns particle collisions into sound. Awake checks the set-up once and only warns. After that, a
 * collision callback asks the particle system beside it for the hit points on the object struck
 * and plays the drip sound at those points.
 */
#include "fieldtrips/CaveVRDrip.h"

#include "fieldtrips/FieldTripExit.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/media/AudioManager.h"
#include "platform/particles/ParticleSystem.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CaveVRDrip, [](auto&) {});

void CaveVRDrip::Awake() {
    ParticleSystem* drip = GetComponent<ParticleSystem>();
    if (!drip || !drip->collision.enabled || !drip->collision.sendCollisionMessages)
        Log::Warning(FieldTripExit::Describe(*this) +
                     ": needs a ParticleSystem beside it whose collision module is enabled and sends "
                     "collision messages, or no drop is heard landing");
}

void CaveVRDrip::OnParticleCollision(SceneObject* other) {
    ParticleSystem* drip = GetComponent<ParticleSystem>();
    // Without a particle system there are no hit points to read, so the callback ends silently;
    // Awake has already warned.
    if (!drip) return;
    // Heard where the drop landed: the object hit may be the whole cave floor.
    events_.clear();
    drip->GetCollisionEvents(other, events_);
    // One callback can carry several hits on the same object, and two drops landing together give
    // two sounds at two places.
    for (const ParticleCollisionEvent& e : events_) AudioManager::Play(kDripSound, e.intersection);
}

}  // namespace arbook
