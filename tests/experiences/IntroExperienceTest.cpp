/*
 * Checks that IntroExperience hides the content of its scenes, once when the page is activated and
 * again one frame after a target loss. The test shows the content by hand, since the experience
 * itself leaves that to others, then calls the behaviour methods directly and steps frames.
 */
#include <gtest/gtest.h>

#include "experiences/IntroExperience.h"
#include "experiences/PageScene.h"

using namespace arbook;
using namespace arbook::testing;

TEST(IntroExperience, HidesItsContentWhenCreatedAndOneFrameAfterEveryTargetLossAndNeverShowsIt) {
    PageScene s;
    auto* intro = s.MakePage<IntroExperience>("Intro", false);
    SceneObject* first = PageScene::Child(PageScene::Child(s.page, "Scene1"), "Content");
    SceneObject* second = PageScene::Child(PageScene::Child(s.page, "Scene2"), "Content");
    // The content objects were created after the component, so they are gathered here, before the
    // activation that has to hide them.
    intro->ReloadContentObjects();
    ASSERT_EQ(intro->models.size(), 2u);
    s.page->SetActive(true);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());

    for (int loss = 0; loss < 2; ++loss) {
        first->SetActive(true);  // as the intro timeline shows it
        second->SetActive(true);
        intro->TargetLostBehavior();
        EXPECT_TRUE(first->activeSelf()) << "not in the frame of the loss";
        s.Step();
        EXPECT_FALSE(first->activeSelf());
        EXPECT_FALSE(second->activeSelf());
    }

    // The content is hidden at this point, so a call among these four that showed it would fail
    // the check below.
    intro->TurnOnExperienceBehavior();
    intro->TurnOffExperienceBehavior();
    intro->ResetExperienceBehavior();
    intro->TargetFoundBehavior();
    s.Step();
    EXPECT_FALSE(first->activeSelf());

    // Content destroyed meanwhile counts as absent.
    DestroyImmediate(second);
    // The loss must still hide the first content although the second one, gathered earlier, is
    // gone.
    first->SetActive(true);
    intro->TargetLostBehavior();
    s.Step();
    EXPECT_FALSE(first->activeSelf());
}
