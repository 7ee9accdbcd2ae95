/*
 * Checks a gaze target that shows the shared reticle while it is hovered and runs a replaceable
 * action when the fill completes. The targets are placed straight ahead and registered in
 * GazeScene's target map, so that Run can look at them by name.
 */
#include <gtest/gtest.h>

#include "gaze/GazeScene.h"
#include "gaze/ReticleInteraction.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

ReticleInteraction* AddTarget(GazeScene& g, const std::string& name, bool hideOnEndHovering) {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->set_position(Vec3(0, 0, 5));
    o->AddComponent<BoxCollider>();
    auto* target = o->AddComponent<ReticleInteraction>();
    target->hideOnEndHovering = hideOnEndHovering;
    g.targets[name] = o;
    return target;
}

}  // namespace

TEST(ReticleInteraction, ShowsTheReticleOnlyWhileLookedAtAndRunsItsActionWhenFilled) {
    GazeScene g;
    int clicks = 0;
    ReticleInteraction* target = AddTarget(g, "Back", true);
    target->SetClickAction([&] { ++clicks; });
    g.Run("-");
    EXPECT_FALSE(g.reticle->isOn) << "hidden before its first frame";
    // The first frame sights the target, the second hovers it and shows the reticle.
    g.Run("Back*2");
    EXPECT_TRUE(g.reticle->isOn);
    // The hover began on frame 2, so the click falls on frame 31, inside these 30 frames.
    g.Run("Back*30");
    EXPECT_EQ(clicks, 1);
    g.Run("-");
    EXPECT_FALSE(g.reticle->isOn);

    target->ClearClickAction();
    // Long enough for another full fill; with the action cleared it runs nothing.
    g.Run("Back*40");
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(target->IsDisabled()) << "a plain target has no cool-down";
}

TEST(ReticleInteraction, KeepsTheReticleWhenNotHidingOnEndHover) {
    GazeScene g;
    AddTarget(g, "Keep", false);
    g.Run("- Keep*3 -");
    EXPECT_TRUE(g.reticle->isOn);
}

TEST(ReticleInteraction, WithoutAReticleInTheSceneNothingHappens) {
    GazeScene g;
    DestroyImmediate(g.reticle->sceneObject());
    int clicks = 0;
    ReticleInteraction* target = AddTarget(g, "Back", true);
    target->SetClickAction([&] { ++clicks; });
    // Called directly, since no reticle is left to drive them. The action still runs once.
    target->Hovering();
    target->EndHovering();
    target->Clicked();
    g.Run("Back*5");
    EXPECT_EQ(clicks, 1);
}
