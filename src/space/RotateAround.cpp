/*
 * Moves a body along its orbit and spins it each frame. Start looks up the source of the speed
 * factor on the main camera once and logs whatever is unset; Update reads the factor afresh each
 * frame, so a change to the global value shows on the next one. A missing centre or a zero year
 * stops the orbit but not the spin.
 */
#include "space/RotateAround.h"

#include "experiences/GlobalValues.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RotateAround, [](auto& t) {
    t.Field("centerMass", &RotateAround::centerMass);
    t.Field("revealingLight", &RotateAround::revealingLight);
    t.Field("rotationAroundSunDays", &RotateAround::rotationAroundSunDays);
    t.Field("defaultEarthYear", &RotateAround::defaultEarthYear);
    t.Field("planetSpeedRotation", &RotateAround::planetSpeedRotation);
    t.Check([](const RotateAround& r, std::vector<std::string>& problems) {
        if (!r.centerMass) problems.push_back("centerMass is not set: the body does not orbit");
        if (r.rotationAroundSunDays == 0)
            problems.push_back("rotationAroundSunDays is 0: a year cannot last no time");
    });
});

void RotateAround::Start() {
    Camera* cam = Camera::main();
    globalValuesScript = cam ? cam->GetComponent<GlobalValues>() : nullptr;
    const std::string who = "RotateAround on '" + TypeRegistry::DisplayName(*this) + "'";
    if (!globalValuesScript)
        Log::Warning(who + ": the main camera has no GlobalValues; the orbit speed factor is 1");
    if (!centerMass) Log::Warning(who + ": centerMass is not set; the body only spins");
    if (rotationAroundSunDays == 0) Log::Error(who + ": rotationAroundSunDays is 0; the body does not orbit");
    // Aimed once, here: this component does not turn the light again as the body moves on.
    if (SceneObject* light = revealingLight.get()) light->transform()->LookAt(*transform());
}

float RotateAround::speedFactor() const {
    const GlobalValues* g = globalValuesScript.get();
    return g ? g->globalPlanetRotationAroundSun : 1.0f;
}

void RotateAround::Update() {
    const float dt = Time::deltaTime();
    const float factor = speedFactor();
    // The zero test guards the division below. With the default fields and a factor of 1, a frame
    // of 1/60 s gives an angle of 365.25 / 3600, about 0.101, and a frame of 1/30 s about 0.406.
    if (Transform* center = centerMass.get(); center && rotationAroundSunDays != 0)
        transform()->RotateAround(center->position(), Vec3(0, 1, 0),
                                  dt * (defaultEarthYear / rotationAroundSunDays) * factor * dt);
    // Frame time enters once here, so the spin rate, unlike the orbit's, does not depend on the
    // frame rate.
    transform()->Rotate(Vec3(0, -1, 0) * dt * planetSpeedRotation * factor);
}

}  // namespace arbook
