#pragma once
// Orbits `centerMass` about the world vertical and spins about its own, both scaled by the
// orbit-speed factor of the main camera's GlobalValues. The orbit step takes the frame time
// twice (a year of `defaultEarthYear` / `rotationAroundSunDays` per second squared), so it turns
// slower at higher frame rates, as the books were authored against.

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class GlobalValues;
class SceneObject;
class Transform;

class RotateAround : public Component {
public:
    Ref<Transform> centerMass;
    Ref<SceneObject> revealingLight;  // optional: turned to face this body
    float rotationAroundSunDays = 1.0f;
    float defaultEarthYear = 365.25f;
    float planetSpeedRotation = 1.0f;
    Ref<GlobalValues> globalValuesScript;  // working state

    void Start() override;
    void Update() override;

    // The factor in use: the GlobalValues' one, 1 without it.
    float speedFactor() const;
};

}  // namespace arbook
