/*
 * Follows one planet through PlanetExperience: turning on shows it, grows it to its authored scale
 * and starts a steady spin, and turning off or losing the target hides it and ends the spin. The
 * fixture sets a four-second day and a one-second growth, so a single spin turns 90 degrees a
 * second, and the tests derive their expected angles from that.
 */
#include <gtest/gtest.h>

#include "SpaceScene.h"
#include "experiences/PlanetExperience.h"
#include "platform/core/Math.h"
#include "platform/tween/Easing.h"

namespace arbook {
namespace {

using testing::SpaceScene;

class PlanetPage : public SpaceScene {
public:
    PlanetPage() {
        SceneObject* page = Make("Page");
        planet = Make("Mars", page);
        // The authored scale has to be in place before the experience first runs, as it is the
        // size that each growth must reach.
        planet->transform()->set_localScale(Vec3(0.08f));
        planet->SetActive(false);
        experience = page->AddComponent<PlanetExperience>();
        experience->planet = planet->transform();
        experience->dayLength = 4;
        experience->tweenDuration = 1;
    }
    // Degrees turned about the planet's axis, 0..360.
    float Spun() const { return Quat::ToEuler(planet->transform()->localRotation()).y; }
    SceneObject* planet = nullptr;
    PlanetExperience* experience = nullptr;
};

TEST(PlanetExperience, ThePlanetGrowsInWithAnOvershootAndTurnsOnceADay) {
    PlanetPage p;
    p.experience->TurnOnExperience();
    EXPECT_TRUE(p.planet->activeSelf());
    p.StepSeconds(0.5);
    const float half = Easing::Evaluate(Ease::OutBack, 0.5f) * 0.08f;
    // The tolerance is wide because the scale moves quickly here and the sampled frame may sit
    // slightly off the exact midpoint.
    EXPECT_NEAR(p.planet->transform()->localScale().x, half, 0.003f);
    p.StepSeconds(0.5);
    EXPECT_NEAR(p.planet->transform()->localScale().x, 0.08f, 1e-5);
    EXPECT_NEAR(p.Spun(), 90.0f, 0.05f);  // a quarter of a 4-second day
    p.StepSeconds(1);
    EXPECT_NEAR(p.Spun(), 180.0f, 0.05f);
}

TEST(PlanetExperience, TurningOffOrLosingThePageHidesThePlanetAndStopsItsSpin) {
    for (bool lost : {false, true}) {
        PlanetPage p;
        p.experience->TurnOnExperience();
        p.StepSeconds(1);
        if (lost)
            p.experience->TargetLost();
        else
            p.experience->TurnOffExperience();
        EXPECT_FALSE(p.planet->activeSelf());
        const Quaternion at = p.planet->transform()->localRotation();
        // A spin that was still running would turn the planet by 90 degrees in this second.
        p.StepSeconds(1);
        EXPECT_EQ(p.planet->transform()->localRotation(), at) << (lost ? "lost" : "turned off");
    }
}

TEST(PlanetExperience, EachTurnOnAddsASpinAndAResetDuringTheGrowInStillEndsAtFullSize) {
    PlanetPage p;
    p.experience->TurnOnExperience();
    p.StepSeconds(0.25);
    p.experience->TurnOnExperience();  // twice in a row, as at an intro's end
    p.StepSeconds(1);
    EXPECT_NEAR(p.planet->transform()->localScale().x, 0.08f, 1e-5);
    // One spin runs for 0.25 s and gives 22.5 degrees. Then two run for 1 s and give 180 more, so
    // the total is 202.5.
    EXPECT_NEAR(p.Spun(), 22.5f + 2 * 90.0f, 0.1f);  // two spins since the second turn-on
    p.experience->ResetExperience();
    p.StepSeconds(0.3);
    // This reset comes 0.3 s into the growth the previous one began. Taking the current scale as
    // the target would leave the planet at the wrong size.
    p.experience->ResetExperience();
    p.StepSeconds(1.1);
    EXPECT_NEAR(p.planet->transform()->localScale().x, 0.08f, 1e-5);
}

}  // namespace
}  // namespace arbook
