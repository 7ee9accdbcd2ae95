/*
 * Checks how SolarSystemExperience turns, grows, hides and reports on its planets, by building a
 * small page of them in code and stepping it through simulated time. The SolarSystem fixture
 * extends SpaceScene, whose constructor has the engine and scene ready before the first object is
 * made, and fills planetData to match the hierarchy it builds. A test sets the public fields it
 * needs, calls TurnOnExperience, steps frames, and compares transforms with values worked out from
 * the elapsed time, or the captured log with the expected text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SpaceScene.h"
#include "experiences/SolarSystemExperience.h"
#include "platform/core/Math.h"
#include "platform/core/Time.h"

namespace arbook {
namespace {

using testing::SpaceScene;

// The first two numbers are seconds for one whole turn at an orbitSpeed of 1, so a daysPerOrbit of
// 5 means 72 degrees a second. The tilt is in degrees about z and may be negative.
struct Body {
    const char* name;
    float daysPerOrbit, dayLength, axisTilt;
};

// Three planets round one sun: pivot i carries planet i at its distance.
class SolarSystem : public SpaceScene {
public:
    // The default of -1 gives one pivot per body. A smaller or larger count makes planetData and
    // the pivots disagree on purpose, for the tests of the two warnings.
    SolarSystem(std::vector<Body> bodies, int pivots = -1) {
        page = Make("Page");
        system = Make("Solar system", page);
        experience = page->AddComponent<SolarSystemExperience>();
        experience->SolarSystem = system;
        if (pivots < 0) pivots = int(bodies.size());
        // The pivots come first and directly under the system, because bodies are matched to them
        // by child index; another child added before them would shift every pairing.
        for (int i = 0; i < pivots; ++i) Make("Orbit " + std::to_string(i), system);
        for (size_t i = 0; i < bodies.size(); ++i) {
            // A body past the last pivot hangs from the page instead: with three bodies and two
            // pivots, body 2 has no orbit of its own to follow.
            SceneObject* pivot =
                i < size_t(pivots) ? system->transform()->GetChild(int(i))->sceneObject() : page;
            SceneObject* holder = Make(std::string(bodies[i].name) + " holder", pivot);
            holder->transform()->set_localPosition(Vec3(1.0f + float(i), 0, 0));
            SceneObject* planet = Make(bodies[i].name, holder);
            // This authored scale is the size the planets must reach after growing in, hence the
            // 0.2 in the tests below.
            planet->transform()->set_localScale(Vec3(0.2f));
            SolarSystemExperience::PlanetData d;
            d.planetHolder = holder->transform();
            d.planet = planet;
            d.tweenDuration = 0.5f;
            d.daysPerOrbit = bodies[i].daysPerOrbit;
            d.dayLength = bodies[i].dayLength;
            d.axisTilt = bodies[i].axisTilt;
            experience->planetData.push_back(d);
        }
    }
    SceneObject* page = nullptr;
    SceneObject* system = nullptr;
    SolarSystemExperience* experience = nullptr;
};

// Angle in degrees between two rotations.
float Apart(const Quaternion& a, const Quaternion& b) { return Quat::Angle(a, b); }

// The planets have different periods and tilts, one of them negative, so that a value taken from
// the wrong entry shows up as a wrong angle.
TEST(SolarSystemExperience, EachPlanetOrbitsSpinsAndKeepsItsTiltAsTheClosedFormsSay) {
    const std::vector<Body> bodies = {{"Mercury", 2, 1, 0}, {"Earth", 5, 0.5f, 23.4f}, {"Mars", 9, 3, -25}};
    SolarSystem s(bodies);
    s.experience->orbitSpeed = 1.5f;
    s.system->transform()->set_eulerAngles(Vec3(-90, 0, 0));  // the page as the tracker holds it
    s.experience->TurnOnExperience();
    for (double t : {1.0, 2.5}) {
        // Steps only the difference up to the absolute time t: 60 frames to reach 1 s, then 90
        // more to reach 2.5 s. The expected angles use the time actually reached.
        s.StepSeconds(t - Time::time());
        const float seconds = Time::time();
        ASSERT_NEAR(seconds, t, 1e-3);
        for (size_t i = 0; i < bodies.size(); ++i) {
            const Body& b = bodies[i];
            const auto& d = s.experience->planetData[i];
            // For Mercury this is 1.5 * 360 / 2 = 270 degrees a second, so 270 degrees at 1 s and
            // 675 at 2.5 s. Comparing rotations drops whole turns, so 675 matches 315.
            const float orbit = 1.5f * 360.0f / b.daysPerOrbit * seconds;
            const float spin = 1.5f * 360.0f / b.dayLength * seconds;
            Transform* pivot = s.system->transform()->GetChild(int(i));
            EXPECT_LT(Apart(pivot->localRotation(), Quat::Euler(0, orbit, 0)), 0.05f)
                << b.name << " at " << t;
            EXPECT_LT(Apart(d.planet->transform()->localRotation(), Quat::Euler(0, spin, 0)), 0.05f)
                << b.name;
            // The tilt is checked in world space while orbit and spin are local: the holder keeps
            // its lean although the pivot above it turns and the system is pitched by -90 degrees.
            EXPECT_LT(Apart(d.planetHolder->rotation(), Quat::Euler(0, 0, b.axisTilt)), 0.01f) << b.name;
        }
    }
}

// Planets grow from 0 to 0.5 s. The moon's delay of 0.25 s counts from the end of that, so it
// grows from 0.75 s to 1.25 s.
TEST(SolarSystemExperience, PlanetsGrowInAndASecondaryBodyFollowsAfterItsDelay) {
    SolarSystem s({{"Earth", 5, 1, 0}, {"Mars", 9, 1, 0}});
    // The moon hangs from the planet's holder, beside the planet, so the planet's own scale and
    // spin do not reach it.
    SceneObject* moon =
        SpaceScene::Make("Moon", s.experience->planetData[0].planet->transform()->parent()->sceneObject());
    moon->transform()->set_localScale(Vec3(0.05f));
    s.experience->planetData[0].secondaryPlanet = moon;
    s.experience->planetData[0].showSecondaryObject = 0.25f;
    s.experience->TurnOnExperience();
    SceneObject* earth = s.experience->planetData[0].planet.get();
    SceneObject* mars = s.experience->planetData[1].planet.get();
    // No frame has run yet: turning on sets the scale to zero itself, so nothing flashes at full
    // size first.
    EXPECT_EQ(earth->transform()->localScale(), Vec3(0));
    EXPECT_EQ(moon->transform()->localScale(), Vec3(0));
    s.StepSeconds(0.7);  // the planets are grown; the moon waits out its delay
    EXPECT_NEAR(earth->transform()->localScale().x, 0.2f, 1e-4);
    EXPECT_NEAR(mars->transform()->localScale().x, 0.2f, 1e-4);  // no secondary: just grown
    EXPECT_EQ(moon->transform()->localScale(), Vec3(0));
    s.StepSeconds(0.3);  // 0.25 s into its linear growth of 0.5 s
    // Half of the linear growth gives 0.5 * 0.05 = 0.025. One frame adds about 0.0017, so the
    // tolerance allows a start one frame early or late.
    EXPECT_NEAR(moon->transform()->localScale().x, 0.025f, 0.002f);
    s.StepSeconds(0.5);
    EXPECT_NEAR(moon->transform()->localScale().x, 0.05f, 1e-4);
}

// The second turn-on comes three frames in, with the planet still small. The target must stay the
// authored 0.2 and not be read again from the half-grown scale.
TEST(SolarSystemExperience, TurningOnTwiceInARowStillGrowsThePlanetsToTheirSize) {
    SolarSystem s({{"Earth", 5, 1, 0}});
    s.experience->TurnOnExperience();
    s.Step(3);
    s.experience->TurnOnExperience();  // as a page whose experience turns on at its intro's end
    s.StepSeconds(1);
    EXPECT_NEAR(s.experience->planetData[0].planet->transform()->localScale().x, 0.2f, 1e-4);
}

TEST(SolarSystemExperience, TargetLossHidesTheSystemAtOnceAndAgainOneFrameLater) {
    SolarSystem s({{"Earth", 5, 1, 0}});
    s.experience->TurnOnExperience();
    s.Step(5);
    const Quaternion orbit = s.system->transform()->GetChild(0)->localRotation();
    s.experience->TargetLost();
    EXPECT_FALSE(s.system->activeSelf());
    // Undoes the hiding within the same frame, so only a second hiding on the next frame can make
    // the check after the step pass.
    s.system->SetActive(true);  // content showing it again in the same frame
    s.Step();
    EXPECT_FALSE(s.system->activeSelf());
    s.Step(5);
    EXPECT_EQ(s.system->transform()->GetChild(0)->localRotation(), orbit)
        << "the orbit stopped with the loss";
}

TEST(SolarSystemExperience, MorePlanetDataThanPivotsIsReportedAndTheRestStillMoves) {
    SolarSystem s({{"Earth", 5, 1, 0}, {"Mars", 9, 2, 0}, {"Jupiter", 12, 0.5f, 3}}, 2);
    s.experience->TurnOnExperience();
    s.StepSeconds(1);
    EXPECT_TRUE(
        s.log.Contains("SolarSystemExperience on 'Page': planetData has 3 entries but SolarSystem 'Solar "
                       "system' has 2 orbit "
                       "pivots; the planets past the last pivot spin without orbiting"));
    // Mars turns 360 / 9 = 40 degrees in one second at the default speed, so the mismatch does not
    // stop planets that do have a pivot.
    EXPECT_LT(Apart(s.system->transform()->GetChild(1)->localRotation(), Quat::Euler(0, 40, 0)), 0.05f);
    EXPECT_LT(Apart(s.experience->planetData[2].planet->transform()->localRotation(), Quat::Euler(0, 720, 0)),
              0.05f);
}

TEST(SolarSystemExperience, FewerPlanetDataThanPivotsLeavesTheSparePivotsStillWithAWarning) {
    SolarSystem s({{"Earth", 5, 1, 0}}, 3);
    s.experience->TurnOnExperience();
    s.Step(10);
    // Comparing the whole list also shows that no other warning was logged, and that ten frames
    // did not repeat this one.
    EXPECT_EQ(s.log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "SolarSystemExperience on 'Page': SolarSystem 'Solar system' has 3 orbit "
                  "pivots but planetData only 1 entries; the pivots past the last entry do not turn"});
    EXPECT_EQ(s.system->transform()->GetChild(2)->localRotation(), Quat::identity);
    // After ten frames the first pivot has turned about 12 degrees, so the spare pivot's stillness
    // is not just a system that never started.
    EXPECT_NE(s.system->transform()->GetChild(0)->localRotation(), Quat::identity);
}

// Both periods are divisors in the angle formulas, so a zero would give an infinite or undefined
// rotation. Each one is reported separately and its motion left out.
TEST(SolarSystemExperience, AZeroOrbitOrDayIsReportedOnceInsteadOfSpinningIntoNonsense) {
    SolarSystem s({{"Earth", 0, 0, 0}});
    s.experience->TurnOnExperience();
    s.Step(10);
    EXPECT_EQ(
        s.log.Count("SolarSystemExperience on 'Page': planetData[0].daysPerOrbit is 0; it does not orbit"),
        1);
    EXPECT_EQ(s.log.Count("SolarSystemExperience on 'Page': planetData[0].dayLength is 0; it does not spin"),
              1);
    EXPECT_EQ(s.experience->planetData[0].planet->transform()->localRotation(), Quat::identity);
}

}  // namespace
}  // namespace arbook
