// The JSON-authorable page experience and gaze item that let a book be built without code.

#include <gtest/gtest.h>

#include "gaze/GazeScene.h"
#include "gaze/InteractiveEvent.h"
#include "platform/content/TypeRegistry.h"
#include "tracking/ContentExperience.h"

using namespace arbook;
using namespace arbook::testing;

TEST(ContentExperience, ShowsItsContentOnlyWhileOnAndTellsOncePerTurningOn) {
    GazeScene g;
    SceneObject* page = SceneObject::Create("Page");
    // The page stays inactive until the children and listeners exist, so activation already finds
    // the content it has to hide.
    page->SetActive(false);
    auto* experience = page->AddComponent<ContentExperience>();
    // Content is a grandchild of the page (Page > Model > Content). The checks read its own active
    // flag, not one inherited from a parent.
    SceneObject* content =
        SceneObject::Create("Content", SceneObject::Create("Model", page->transform())->transform());
    int turnedOn = 0, lost = 0;
    experience->onTurnedOn.AddListener([&] { ++turnedOn; });
    experience->onTargetLost.AddListener([&] { ++lost; });
    page->SetActive(true);
    EXPECT_FALSE(content->activeSelf());

    experience->TurnOnExperienceBehavior();
    // The repeated call must not raise onTurnedOn again, so the count stays at 1.
    experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(content->activeSelf());
    EXPECT_EQ(turnedOn, 1);
    experience->TargetLostBehavior();
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(lost, 1);
    experience->TurnOnExperienceBehavior();
    // Losing the target re-armed the event, so the turn-on just before raised it a second time.
    // Turning off hides the content as well.
    experience->TurnOffExperienceBehavior();
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(turnedOn, 2);
}

TEST(InteractiveEvent, RunsItsCallsOnHoverStartAndClickAndBelongsToTheNearestExperience) {
    GazeScene g;
    SceneObject* page = SceneObject::Create("Page");
    auto* experience = page->AddComponent<ContentExperience>();
    SceneObject* item = SceneObject::Create("Item", page->transform());
    item->transform()->set_position(Vec3(0, 0, 5));
    item->AddComponent<BoxCollider>();
    auto* gazeItem = item->AddComponent<InteractiveEvent>();
    int hovers = 0, clicks = 0;
    gazeItem->onHoverStart.AddListener([&] { ++hovers; });
    gazeItem->onClicked.AddListener([&] { ++clicks; });
    g.targets["Item"] = item;
    // The 40 frames outlast the 30-frame fill and give one click. After the miss, 5 frames are
    // enough for a second hover start but not for a second fill.
    g.Run("Item*40 - Item*5");
    // The test never sets pageExperience; the item has to find it on its parent page.
    EXPECT_EQ(gazeItem->pageExperience.get(), experience);
    EXPECT_EQ(hovers, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(TypeRegistry::Find("InteractiveEvent"), nullptr);
}
