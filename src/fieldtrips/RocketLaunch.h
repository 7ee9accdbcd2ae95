#pragma once
// A rocket on its pad: Shake rocks it to either side of upright in 0.1-second swings until it is
// launched; Launch straightens it in 0.1 seconds and flies it straight up over 10 seconds,
// slowly at first. Disabled, it is back on the pad where it started.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace arbook {

class RocketLaunch : public Component {
public:
    static constexpr float kSwingSeconds = 0.1f;
    static constexpr float kFlySeconds = 10.0f;

    Vec3 startPosition{0};
    Quaternion startRotation = Quat::identity;
    float shakeMultiplier = 1;
    float flySpeed = 1;
    // What is shaken and flown.
    Ref<SceneObject> Rocket;

    void Start() override;
    void OnDisable() override;

    void Shake() { Shake(shakeMultiplier); }
    // A roll to a random angle between 0 and `multiplier` degrees, then the same to the other side.
    void Shake(float multiplier);
    void Launch() { Launch(flySpeed); }
    // Rises to a height of speed × 10.
    void Launch(float speed);

private:
    void Fly(float speed);
    bool recorded_ = false;
};

}  // namespace arbook
