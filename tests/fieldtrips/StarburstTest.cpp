// The starburst: the timeline, the reticle, and the dwarf star pulsing until the exit lets the
// half under way finish.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/Starburst.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Burst : public ::testing::Test {
protected:
    // Takes the mode as a parameter so that a derived fixture can run the same scene in another
    // one. The frame stepped at the end means the pulse is already under way when a test begins.
    explicit Burst(DisplayMode mode = DisplayMode::Mono) : s(mode) {
        s.anchor->reticleInteraction->hideOnEndHovering = false;
        dwarf = SceneObject::Create("Dwarf");
        dwarf->transform()->set_localScale(Vec3(2));
        burst = s.Add<Starburst>("Starburst", [&](Starburst& b) {
            b.director = s.Timeline(b.sceneObject(), 20);
            b.dwarf = dwarf;
            b.scaleTo = 3;
            b.floatTime = 1;
            b.scaleType = Ease::InOutSine;
        });
        s.Step();
    }
    float Size() const { return dwarf->transform()->localScale().x; }
    TripScene s;
    SceneObject* dwarf = nullptr;
    Starburst* burst = nullptr;
};

TEST_F(Burst, ItStartsTheTimelineTheReticleAndThePulseOutAndBack) {
    EXPECT_TRUE(burst->director->isPlaying());
    EXPECT_TRUE(s.reticle->isOn);
    EXPECT_TRUE(AudioManager::IsPlaying("Space"));
    EXPECT_EQ(burst->originalScale, 2);
    EXPECT_TRUE(burst->loopPulse);
    s.StepSeconds(1.02);
    EXPECT_NEAR(Size(), 3, 0.02f);
    s.StepSeconds(1.0);
    EXPECT_NEAR(Size(), 2, 0.02f);
    // At about 2.5 s the third half is midway, and InOutSine is then half-way between 2 and 3.
    // Size changes fastest there, hence the wider tolerance.
    s.StepSeconds(0.5);
    EXPECT_NEAR(Size(), 2.5f, 0.05f) << "and out again";
}

// In mixed mode, where the return's warning keeps the scene a while after the exit.
class BurstInMixedMode : public Burst {
protected:
    BurstInMixedMode() : Burst(DisplayMode::Mixed) {}
};

TEST_F(BurstInMixedMode, TheExitWhileItGrowsLetsThatHalfFinishThenThePulseStops) {
    s.StepSeconds(0.5);
    burst->ExitScene();
    // The dwarf is hidden at once, but its scale still has to finish growing, so the pulse must
    // not depend on the object being active.
    EXPECT_FALSE(dwarf->activeSelf());
    EXPECT_FALSE(burst->loopPulse);
    s.StepSeconds(0.55);
    EXPECT_NEAR(Size(), 3, 0.02f) << "the growing half finished";
    // Now 1.45 s into the pulse. A shrinking half begun at 1 s would have brought the size down to
    // about 2.6.
    s.StepSeconds(0.4);
    EXPECT_NEAR(Size(), 3, 1e-4f) << "no shrinking half after it";
    EXPECT_GT(s.StepUntilActive("AR_Main", 6), 0);
}

TEST_F(Burst, TheBackButtonMarkStopsTheTimeline) {
    // The mark by itself stops the timeline and sets the flag; the return to the book comes from
    // the click below and takes half a second.
    burst->UsedBackButton();
    EXPECT_FALSE(burst->director->isPlaying());
    EXPECT_TRUE(burst->backBtnTriggered);
    s.ClickBack();
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 2), 0.5, 0.05);
}

}  // namespace
