/*
 * Grows a page's planets in, then turns their orbit pivots and bodies frame by frame. Turning the
 * page on checks the setup, starts the grow-ins and replaces any running routine with Revolve,
 * which calls Advance at the end of each frame until the target is lost. Entries of planetData and
 * children of SolarSystem are matched by index, so their order must agree. An incomplete entry is
 * logged and loses just the motion it lacks data for.
 */
#include "experiences/SolarSystemExperience.h"

#include "experiences/GrowIn.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"

namespace arbook {

using PlanetData = SolarSystemExperience::PlanetData;

ARBOOK_REGISTER_RECORD(PlanetData, [](auto& t) {
    t.Field("planetHolder", &PlanetData::planetHolder);
    t.Field("planet", &PlanetData::planet);
    t.Field("secondaryPlanet", &PlanetData::secondaryPlanet);
    t.Field("showSecondaryObject", &PlanetData::showSecondaryObject);
    t.Field("tweenDuration", &PlanetData::tweenDuration);
    t.Field("daysPerOrbit", &PlanetData::daysPerOrbit);
    t.Field("dayLength", &PlanetData::dayLength);
    t.Field("axisTilt", &PlanetData::axisTilt);
});

ARBOOK_REGISTER_COMPONENT(SolarSystemExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Field("SolarSystem", &SolarSystemExperience::SolarSystem);
    t.Field("orbitSpeed", &SolarSystemExperience::orbitSpeed);
    t.Field("popInSound", &SolarSystemExperience::popInSound);
    t.Field("planetData", &SolarSystemExperience::planetData);
    t.Method("PlayPop", &SolarSystemExperience::PlayPop);
    t.Method("StartRevolution", &SolarSystemExperience::StartRevolution);
    t.Method("AnimatePlanetsIn", &SolarSystemExperience::AnimatePlanetsIn);
    // Collects setup problems as text and leaves the component unchanged. It covers the gaps that
    // CheckPivots and Advance log at run time, and needs no running page to find them.
    t.Check([](const SolarSystemExperience& e, std::vector<std::string>& problems) {
        if (!e.SolarSystem)
            problems.push_back("SolarSystem is not set: no planet orbits");
        else if (int pivots = e.SolarSystem->transform()->childCount(); pivots != int(e.planetData.size()))
            problems.push_back("planetData has " + std::to_string(e.planetData.size()) + " entries for the " +
                               std::to_string(pivots) + " orbit pivots of '" + e.SolarSystem->name() + "'");
        for (size_t i = 0; i < e.planetData.size(); ++i) {
            const auto& d = e.planetData[i];
            const std::string at = "planetData[" + std::to_string(i) + "]";
            if (!d.planet) problems.push_back(at + ".planet is not set");
            if (!d.planetHolder) problems.push_back(at + ".planetHolder is not set");
            if (d.daysPerOrbit == 0)
                problems.push_back(at + ".daysPerOrbit is 0: an orbit cannot last no time");
            if (d.dayLength == 0) problems.push_back(at + ".dayLength is 0: a day cannot last no time");
        }
    });
});

void SolarSystemExperience::TurnOnExperienceBehavior() {
    CheckPivots();
    AnimatePlanetsIn();
    // Leaves a single Revolve running. Two at once would each call Advance in the same frame and
    // double the speed of orbits and spins.
    StopAllRoutines(this);
    holder = StartRoutine(this, Revolve());
}

void SolarSystemExperience::TargetLostBehavior() {
    StopAllRoutines(this);
    if (SolarSystem) SolarSystem->SetActive(false);
    // Hidden again a frame later: content that shows the system on the same frame as the loss
    // (an intro or activation track ending) must not leave it on a lost page.
    Ref<SceneObject> system = SolarSystem;
    // The object is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, while a capture would die with this temporary lambda before the wait is over. No
    // owner is given to the scheduler, unlike routines started with StartRoutine(this, ...).
    RoutineScheduler::Instance().Run([](Ref<SceneObject> s) -> Routine {
        co_await NextFrame{};
        // Also covers a page whose SolarSystem is not set, since the routine is started for it
        // too.
        if (s) s->SetActive(false);
    }(std::move(system)));
}

void SolarSystemExperience::PlayPop() { AudioManager::Play(popInSound); }

void SolarSystemExperience::StartRevolution() {
    CheckPivots();
    StartRoutine(this, Revolve());
}

void SolarSystemExperience::AnimatePlanetsIn() {
    for (const PlanetData& d : planetData) {
        SceneObject* p = d.planet.get();
        if (!p) continue;
        GrowIn::Start(p, d.tweenDuration, Ease::OutBack);
        // The secondary body grows once the planet has, `showSecondaryObject` seconds later,
        // linearly. Started now with that delay, it waits at zero instead of standing full-size
        // beside a growing planet and vanishing when the planet is done.
        if (SceneObject* second = d.secondaryPlanet.get())
            GrowIn::Start(second, d.tweenDuration, Ease::Linear, d.tweenDuration + d.showSecondaryObject);
    }
}

// Runs its checks once per component, although both turning on and StartRevolution call it. It
// only reports: Advance does its own null and range tests, so a mismatch here stops nothing.
void SolarSystemExperience::CheckPivots() {
    if (pivotsChecked_) return;
    pivotsChecked_ = true;
    const std::string who = "SolarSystemExperience on '" + TypeRegistry::DisplayName(*this) + "'";
    if (!SolarSystem) {
        Log::Error(who + ": SolarSystem is not set; the planets spin but do not orbit");
        return;
    }
    const int pivots = SolarSystem->transform()->childCount();
    const int entries = static_cast<int>(planetData.size());
    if (entries > pivots)
        Log::Error(who + ": planetData has " + std::to_string(entries) + " entries but SolarSystem '" +
                   SolarSystem->name() + "' has " + std::to_string(pivots) +
                   " orbit pivots; the planets past the last pivot spin without orbiting");
    else if (entries < pivots)
        Log::Warning(who + ": SolarSystem '" + SolarSystem->name() + "' has " + std::to_string(pivots) +
                     " orbit pivots but planetData only " + std::to_string(entries) +
                     " entries; the pivots past the last entry do not turn");
}

void SolarSystemExperience::Advance(float dt) {
    Transform* system = SolarSystem ? SolarSystem->transform() : nullptr;
    const int pivots = system ? system->childCount() : 0;
    // Existing flags are kept and new slots start as not yet warned, so entries added later still
    // get their own report.
    entryWarned_.resize(planetData.size(), false);
    for (size_t i = 0; i < planetData.size(); ++i) {
        const PlanetData& d = planetData[i];
        // Adds this frame's share of a full turn, so the pivot's starting angle is kept. At
        // orbitSpeed 1, daysPerOrbit 10 and dt 0.02 the step is 360 / 10 * 0.02 = 0.72 degrees.
        // The range test must come before GetChild, as planetData may be longer than the list of
        // pivots.
        if (int(i) < pivots && d.daysPerOrbit != 0)
            system->GetChild(int(i))->Rotate(Vec3(0, orbitSpeed * 360.0f / d.daysPerOrbit * dt, 0));
        // Written anew each frame, after the pivot has turned, so the orbit does not swing the
        // tilt round with it.
        if (Transform* h = d.planetHolder.get()) h->set_rotation(Quat::Euler(0, 0, d.axisTilt));
        // The spin goes on the planet and not on its holder, whose rotation is overwritten each
        // frame and could not accumulate a turn. A dayLength of 4 at orbitSpeed 1 and dt 0.02
        // gives 1.8 degrees.
        if (SceneObject* p = d.planet.get(); p && d.dayLength != 0)
            p->transform()->Rotate(Vec3(0, orbitSpeed * 360.0f / d.dayLength * dt, 0));
        // Tested each frame but logged once per entry, with all its gaps at that moment. A further
        // gap that appears later in the same entry is not logged.
        if (!entryWarned_[i] && (!d.planet || !d.planetHolder || d.daysPerOrbit == 0 || d.dayLength == 0)) {
            entryWarned_[i] = true;
            const std::string at = "SolarSystemExperience on '" + TypeRegistry::DisplayName(*this) +
                                   "': planetData[" + std::to_string(i) + "]";
            if (!d.planet) Log::Error(at + ".planet is not set; nothing spins there");
            if (!d.planetHolder) Log::Error(at + ".planetHolder is not set; its tilt is not kept");
            if (d.daysPerOrbit == 0) Log::Error(at + ".daysPerOrbit is 0; it does not orbit");
            if (d.dayLength == 0) Log::Error(at + ".dayLength is 0; it does not spin");
        }
    }
}

// Has no end of its own; StopAllRoutines ends it when the target is lost or the page is turned on
// again. The wait comes before the first Advance, so nothing turns until a frame ends.
Routine SolarSystemExperience::Revolve() {
    for (;;) {
        co_await EndOfFrame{};
        Advance(Time::deltaTime());
    }
}

}  // namespace arbook
