#pragma once
// A solar system on the page: its planets grow in one after another, then orbit and spin while
// the page is found. Child i of `SolarSystem` is the orbit pivot of planet i: turning the pivot
// carries the planet round; the planet's holder keeps its axial tilt fixed in space.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/routines/Routine.h"
#include "tracking/PageExperience.h"

namespace arbook {

class SceneObject;
class Transform;

class SolarSystemExperience : public PageExperience {
public:
    struct PlanetData {
        Ref<Transform> planetHolder;  // holds the axial tilt
        Ref<SceneObject> planet;
        Ref<SceneObject> secondaryPlanet;  // optional: grows in after the planet
        float showSecondaryObject = 0;     // seconds before the secondary grows in
        float tweenDuration = 0;           // seconds of each grow-in
        float daysPerOrbit = 0;            // seconds an orbit at orbitSpeed 1
        float dayLength = 0;               // seconds a turn about the planet's axis at orbitSpeed 1
        float axisTilt = 0;                // degrees about Z
    };

    Ref<SceneObject> SolarSystem;
    float orbitSpeed = 1;
    std::string popInSound;
    std::vector<PlanetData> planetData;
    RoutineHandle holder;  // the orbit routine started by turning on

    void TurnOnExperienceBehavior() override;
    void TurnOffExperienceBehavior() override {}
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override;

    // For authored timeline and animation events.
    void PlayPop();
    void StartRevolution();
    void AnimatePlanetsIn();

    // One frame of the orbit routine: orbits, tilts and spins for `dt` seconds.
    void Advance(float dt);

private:
    Routine Revolve();
    void CheckPivots();
    bool pivotsChecked_ = false;
    std::vector<bool> entryWarned_;
};

}  // namespace arbook
