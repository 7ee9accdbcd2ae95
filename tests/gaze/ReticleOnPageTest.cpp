/*
 * Checks that finding a page shows the gaze reticle and losing it hides the reticle again, using a
 * scripted tracker scene.
 */
#include <gtest/gtest.h>

#include "gaze/GazeReticle.h"
#include "tracking/ArScene.h"

using namespace arbook;
using namespace arbook::testing;

TEST(GazeReticle, IsShownWhileAPageIsFoundAndHiddenWhenItIsLost) {
    ArScene ar;
    SceneObject* root = SceneObject::Create(*ar.scene, "GazeReticle");
    SceneObject* visible = SceneObject::Create(*ar.scene, "Reticle", root->transform());
    auto* reticle = root->AddComponent<GazeReticle>();
    reticle->reticle = visible;
    ar.AddPage("A");
    ar.Open("A*3 -");
    EXPECT_FALSE(visible->activeSelf()) << "every page starts lost";
    ar.Step();
    EXPECT_TRUE(visible->activeSelf());
    EXPECT_TRUE(reticle->isOn);
    // With the step above this makes four frames: three with the page seen, then the one that
    // loses it.
    ar.Step(3);
    EXPECT_FALSE(visible->activeSelf());
}
