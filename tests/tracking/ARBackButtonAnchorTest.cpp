/*
 * Drives the back button anchor through scripted tracking frames and checks where it sits, when it
 * shows and which page it holds. OverlayScene supplies the scene and the anchor. A test adds its
 * pages first, then calls Open with a script and steps, so the number of steps decides which
 * script entry is in force.
 */
#include <gtest/gtest.h>

#include "OverlayScene.h"
#include "tracking/ARBackButtonAnchor.h"

namespace arbook {
namespace {

using testing::OverlayScene;

TEST(ARBackButtonAnchor, SitsOnTheFoundPageAndReturnsToTheOriginWithItsFirstScale) {
    OverlayScene s;
    SceneObject* page = s.AddPage("A");
    s.Open("A*10 -");
    EXPECT_FALSE(s.anchor->sceneObject()->activeSelf());
    s.Step(5);
    EXPECT_TRUE(s.anchor->sceneObject()->activeSelf());
    EXPECT_EQ(s.anchor->CurrentExperience.get(), OverlayScene::Control(page));
    EXPECT_EQ(s.anchor->transform()->position(), page->transform()->position());
    // Five steps and six more make eleven: the ten A frames are used up and the eleventh step
    // plays the "-".
    s.Step(6);
    EXPECT_FALSE(s.anchor->sceneObject()->activeSelf());
    EXPECT_EQ(s.anchor->CurrentExperience.get(), nullptr);
    EXPECT_EQ(s.anchor->transform()->position(), Vec3(0));
    EXPECT_EQ(s.anchor->transform()->localScale(), Vec3(0.5f));
}

TEST(ARBackButtonAnchor, APagesOverridePlacesAndScalesItUntilThePageIsLost) {
    OverlayScene s;
    SceneObject* page = s.AddPage("A");
    auto* spot = SceneObject::Create(*s.scene, "BackSpot", page->transform());
    spot->transform()->set_localPosition(Vec3(0.3f, 0.1f, 0));
    spot->transform()->set_localScale(Vec3(2));
    OverlayScene::Control(page)->backButtonAnchorOverride = spot->transform();
    s.Open("A*10 -");
    s.Step(5);
    // Both expected values are the numbers set on the spot's local transform above.
    EXPECT_EQ(s.anchor->transform()->position(), Vec3(0.3f, 0.1f, 0));
    EXPECT_EQ(s.anchor->transform()->localScale(), Vec3(2));
    s.Step(6);
    EXPECT_EQ(s.anchor->transform()->position(), Vec3(0));
    EXPECT_EQ(s.anchor->transform()->localScale(), Vec3(0.5f));
}

TEST(ARBackButtonAnchor, ADuplicateRemovesItselfAndADestroyedAnchorCountsAsNone) {
    OverlayScene s;
    s.Open("-");
    auto* second = SceneObject::Create(*s.scene, "Second");
    second->AddComponent<ARBackButtonAnchor>();
    // The duplicate gets one frame to remove itself before it is looked up by name; Instance must
    // still hold the first anchor.
    s.Step();
    EXPECT_EQ(s.engine.Find("Second"), nullptr);
    EXPECT_EQ(ARBackButtonAnchor::Instance.get(), s.anchor);
    DestroyImmediate(s.anchor->sceneObject());
    EXPECT_EQ(ARBackButtonAnchor::Instance.get(), nullptr);
    EXPECT_EQ(ExperienceHooks::backButton(), nullptr);
    // A new anchor may take the place of the destroyed one.
    auto* third = SceneObject::Create(*s.scene, "Third")->AddComponent<ARBackButtonAnchor>();
    EXPECT_EQ(ARBackButtonAnchor::Instance.get(), third);
}

}  // namespace
}  // namespace arbook
