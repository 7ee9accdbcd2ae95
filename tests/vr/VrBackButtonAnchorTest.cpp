/*
 * Tests the floating back button in a full VrScene: how its anchor follows the camera, how showing
 * and hiding treat the click action, and how a second anchor and the picture's fade-in behave.
 * Each test steps the scene once before its first check.
 */
#include <gtest/gtest.h>

#include "VrScene.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

TEST(VrBackButtonAnchor, HangsBelowTheHeadingAndDriftsAfterItWithoutPitchOrRoll) {
    VrScene vr;
    vr.Step();
    vr.anchor->ShowVRBackButton(nullptr);
    EXPECT_TRUE(vr.button->activeSelf());
    // The gyroscope would otherwise write the head's rotation again as the scene steps.
    vr.head->GetComponent<GyroController>()->set_enabled(false);
    vr.head->transform()->set_rotation(Quat::identity);
    // Only the yaw of 90 may reach the anchor. Pitch -35 and roll 20 are dropped; the 30 expected
    // below is the scene's centerOffset, as the 2 is its distFromCam.
    vr.mono->transform()->set_localRotation(Quat::Euler(-35, 90, 20));
    vr.head->transform()->set_position(Vec3(1, 2, 3));
    vr.Step();
    const float yawAfterOneFrame = vr.anchor->transform()->eulerAngles().y;
    EXPECT_GT(yawAfterOneFrame, 0.5f);
    EXPECT_LT(yawAfterOneFrame, 45.0f) << "drifts, does not jump";
    vr.StepSeconds(3);
    EXPECT_LT(Quat::Angle(vr.anchor->transform()->rotation(), Quat::Euler(30, 90, 0)), 0.1f);
    EXPECT_EQ(vr.button->transform()->localPosition(), Vec3(0, 0, 2));
    EXPECT_LT(glm::length(vr.anchor->transform()->position() - Vec3(1, 2, 3)), 1e-5f) << "follows the camera";
}

TEST(VrBackButtonAnchor, ASecondShowIsRefusedAndHidingKeepsTheAction) {
    VrScene vr;
    vr.Step();
    std::vector<std::string> clicks;
    vr.anchor->ShowVRBackButton([&] { clicks.push_back("first"); });
    vr.anchor->ShowVRBackButton([&] { clicks.push_back("second"); });
    EXPECT_EQ(vr.log.Count("VrBackButton is already showing."), 1);
    vr.anchor->reticleInteraction->Clicked();
    vr.anchor->HideVRBackButton();
    EXPECT_FALSE(vr.anchor->isShowing);
    EXPECT_FALSE(vr.button->activeSelf());
    // A click on the hidden button still runs the first action, which is why the list holds it
    // twice.
    vr.anchor->reticleInteraction->Clicked();
    EXPECT_EQ(clicks, (std::vector<std::string>{"first", "first"}));
}

TEST(VrBackButtonAnchor, OnePerSceneAndItsPictureFadesInOverTwoSeconds) {
    VrScene vr;
    SceneObject* other = SceneObject::Create("SecondAnchor");
    other->AddComponent<VrBackButtonAnchor>();
    vr.Step();
    // The later anchor's object is gone after one step, and the anchor that woke first stays the
    // instance.
    EXPECT_EQ(vr.engine.Find("SecondAnchor"), nullptr);
    EXPECT_EQ(VrBackButtonAnchor::instance.get(), vr.anchor);
    EXPECT_EQ(vr.anchor->transform()->eulerAngles().y, 359.0f);
    vr.StepSeconds(1);
    // 61 of the fade's 120 frames have passed, which gives about 0.508, inside the tolerance.
    EXPECT_NEAR(vr.backImage->color().w, 0.5f, 0.02f);
    EXPECT_EQ(Vec3(vr.backImage->color()), Vec3(1));
    vr.StepSeconds(1.1);
    EXPECT_EQ(vr.backImage->color().w, 1.0f);
    vr.engine.DestroyImmediate(vr.anchor->sceneObject());
    EXPECT_FALSE(VrBackButtonAnchor::instance);
}

}  // namespace
