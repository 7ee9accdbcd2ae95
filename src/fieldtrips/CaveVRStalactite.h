#pragma once
// One stalactite of the cave: it starts at zero height and grows down from the ceiling when told
// to, carrying its sparkle and its drip on its tip as it grows.

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class ParticleSystem;
class Transform;

class CaveVRStalactite : public Component {
public:
    static constexpr float kMinGrowSeconds = 4.0f;
    static constexpr float kMaxGrowSeconds = 6.0f;

    // Scaled along its vertical axis to grow the stalactite.
    Ref<SceneObject> scaleAnchor;
    Ref<ParticleSystem> dripParticleSystem;
    // A sparkle shown while it grows.
    Ref<Transform> twinkleEffect;
    // The tip.
    Ref<Transform> particleSystemAnchor;

    void Awake() override;

    void StartDrip();
    // Grows to full height over 4 to 6 seconds (ease in-out sine).
    void GrowStalactite();

private:
    void FollowTip();
};

}  // namespace arbook
