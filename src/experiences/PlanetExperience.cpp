/*
 * Shows a growing, turning planet when the page is turned on, and hides it when the page is turned
 * off or its target is lost. Usable guards the start, Spin does the turning as a routine owned by
 * this component, and both ways of hiding stop that routine.
 */
#include "experiences/PlanetExperience.h"

#include "experiences/GrowIn.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PlanetExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("planet", &PlanetExperience::planet);
    t.Field("dayLength", &PlanetExperience::dayLength);
    t.Field("tweenDuration", &PlanetExperience::tweenDuration);
    t.Check([](const PlanetExperience& e, std::vector<std::string>& problems) {
        if (!e.planet) problems.push_back("planet is not set: the page shows no planet");
        if (e.dayLength == 0) problems.push_back("dayLength is 0: a day cannot last no time");
    });
});

bool PlanetExperience::Usable() {
    if (planet && dayLength != 0) return true;
    if (!warned_) {
        warned_ = true;
        const std::string who = "PlanetExperience on '" + TypeRegistry::DisplayName(*this) + "'";
        Log::Error(planet ? who + ": dayLength is 0; the planet does not turn"
                          : who + ": planet is not set; no planet to show");
    }
    // A zero day length still passes when there is a planet: it is shown but does not turn.
    return static_cast<bool>(planet);
}

void PlanetExperience::TurnOnExperienceBehavior() {
    if (!Usable()) return;
    // Spin divides by dayLength, so it must not run with zero.
    if (dayLength != 0) StartRoutine(this, Spin());
    SceneObject* p = planet->sceneObject();
    GrowIn::Start(p, tweenDuration, Ease::OutBack);
    p->SetActive(true);
}

void PlanetExperience::TurnOffExperienceBehavior() {
    // Spin loops without an exit, so it has to be stopped from here.
    StopAllRoutines(this);
    if (planet) planet->sceneObject()->SetActive(false);
}

void PlanetExperience::ResetExperienceBehavior() {
    TurnOffExperience();
    TurnOnExperience();
}

void PlanetExperience::TargetLostBehavior() {
    StopAllRoutines(this);
    if (planet) planet->sceneObject()->SetActive(false);
}

Routine PlanetExperience::Spin() {
    for (;;) {
        co_await EndOfFrame{};
        // With a dayLength of 24 the rate is 360 / 24 = 15 degrees a second, so a frame of 0.02 s
        // turns the planet 0.3 degrees.
        if (Transform* p = planet.get()) p->Rotate(Vec3(0, 360.0f / dayLength * Time::deltaTime(), 0));
    }
}

}  // namespace arbook
