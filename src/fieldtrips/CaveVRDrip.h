#pragma once
// On a drip's particle system: each drop that lands sounds "DripSingle" where it landed.

#include "platform/core/Component.h"
#include "platform/particles/IParticleCollisionReceiver.h"
#include "platform/particles/ParticleCollisionEvent.h"

namespace arbook {

class CaveVRDrip : public Component, public IParticleCollisionReceiver {
public:
    static constexpr const char* kDripSound = "DripSingle";

    void Awake() override;
    void OnParticleCollision(SceneObject* other) override;

private:
    std::vector<ParticleCollisionEvent> events_;
};

}  // namespace arbook
