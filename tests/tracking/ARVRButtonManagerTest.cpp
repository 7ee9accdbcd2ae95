/*
 * Checks when the two choice buttons show and which page they are tied to, and how the manager's
 * single instance is found and kept. The page's own operation turns the buttons on, and the
 * scripted loss of the page turns them off again.
 */
#include <gtest/gtest.h>

#include "OverlayScene.h"
#include "platform/content/TypeRegistry.h"
#include "tracking/ARVRButtonManager.h"

namespace arbook {
namespace {

using testing::OverlayScene;

TEST(ARVRButtonManager, ButtonsAppearTiedToThePageWhenItsAnimationAsksAndGoWhenItIsLost) {
    OverlayScene s;
    SceneObject* page = s.AddPage("A");
    s.Open("A*10 -");
    // Three frames with the page in view leave the buttons hidden: being found is not enough to
    // show them.
    s.Step(3);
    ARChoiceButtonAnchor* ar = s.buttons->_goToArButton.get();
    ARChoiceButtonAnchor* vr = s.buttons->_goToVrButton.get();
    EXPECT_FALSE(ar->sceneObject()->activeSelf());
    EXPECT_FALSE(vr->sceneObject()->activeSelf());
    // Authored animation events call the page's operation by name.
    ASSERT_TRUE(TypeRegistry::Invoke(*page, "TurnOnButtons"));
    EXPECT_TRUE(ar->sceneObject()->activeSelf());
    EXPECT_TRUE(vr->sceneObject()->activeSelf());
    EXPECT_EQ(ar->CurrentExperience.get(), OverlayScene::Control(page));
    EXPECT_EQ(vr->curExp.get(), OverlayScene::Control(page));
    // Three steps and eight more reach the eleventh script frame, the "-" after ten A frames.
    s.Step(8);
    EXPECT_FALSE(ar->sceneObject()->activeSelf());
    EXPECT_FALSE(vr->sceneObject()->activeSelf());
    vr->DisconnectFromExperience();
    EXPECT_EQ(vr->CurrentExperience.get(), nullptr);
    EXPECT_EQ(vr->curExp.get(), nullptr);
}

TEST(ARVRButtonManager, InstanceIsLookedUpWhenNoneIsStoredAndADuplicateRemovesItself) {
    OverlayScene s;
    s.Open("-");
    // Emptying the stored handle forces Instance() to search the scene; the next checks show that
    // it also stores what it found.
    ARVRButtonManager::_instance.reset();
    EXPECT_EQ(ARVRButtonManager::Instance(), s.buttons);
    EXPECT_EQ(ARVRButtonManager::_instance.get(), s.buttons);
    SceneObject::Create(*s.scene, "Second")->AddComponent<ARVRButtonManager>();
    s.Step();
    EXPECT_EQ(s.engine.Find("Second"), nullptr);
    EXPECT_EQ(ARVRButtonManager::Instance(), s.buttons);
    DestroyImmediate(s.buttons->sceneObject());
    EXPECT_EQ(ARVRButtonManager::_instance.get(), nullptr);
    EXPECT_EQ(ARVRButtonManager::Instance(), nullptr);
}

}  // namespace
}  // namespace arbook
