/*
 * Covers two small components: PlanetRotation, which spins its object while enabled, and
 * GlobalValues, which copies a slider's value into the orbit speed factor as frames pass. Both are
 * observed purely by stepping the engine.
 */
#include <gtest/gtest.h>

#include "SpaceScene.h"
#include "experiences/GlobalValues.h"
#include "experiences/PlanetRotation.h"
#include "platform/core/Math.h"
#include "platform/ui/Slider.h"

namespace arbook {
namespace {

using testing::SpaceScene;

// The angle from identity is unsigned and at most 180 degrees, so the tests keep the total turn
// below that.
float Turned(SceneObject* o) { return Quat::Angle(o->transform()->localRotation(), Quat::identity); }

TEST(PlanetRotation, SpinsAtItsRatePerSecondWhileEnabledAndOnceAfterAQuickToggle) {
    SpaceScene s;
    SceneObject* globe = SpaceScene::Make("Globe");
    globe->SetActive(false);
    auto* spin = globe->AddComponent<PlanetRotation>();
    // Despite its name, the value acts as degrees per second: 30 over 2 s gives the 60 checked
    // below.
    spin->DegreesPerFrame = 30;
    globe->SetActive(true);
    s.StepSeconds(2);
    EXPECT_NEAR(Turned(globe), 60.0f, 0.6f);
    spin->set_enabled(false);
    spin->set_enabled(true);  // off and on before the spin saw it stop
    s.StepSeconds(1);
    // One spin adds 30 degrees to the 60 so far. A second one started by the toggle would bring
    // the total to 120.
    EXPECT_NEAR(Turned(globe), 90.0f, 0.6f) << "one spin, not two";
    spin->set_enabled(false);
    EXPECT_FALSE(spin->rotating);
    s.StepSeconds(1);
    EXPECT_NEAR(Turned(globe), 90.0f, 0.6f);
}

TEST(GlobalValues, TheOrbitSpeedFactorFollowsTheSlider) {
    SpaceScene s;
    SceneObject* cam = SpaceScene::Make("ARCamera");
    auto* values = cam->AddComponent<GlobalValues>();
    auto* slider = SpaceScene::Make("Speed")->AddComponent<Slider>();
    slider->set_maxValue(5);
    slider->set_value(2.5f);
    values->solarSystemSpeedSlider = slider;
    s.Step();
    EXPECT_FLOAT_EQ(values->globalPlanetRotationAroundSun, 2.5f);
    slider->set_value(0.5f);
    s.Step();
    EXPECT_FLOAT_EQ(values->globalPlanetRotationAroundSun, 0.5f);
}

}  // namespace
}  // namespace arbook
