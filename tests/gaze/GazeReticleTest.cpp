/*
 * Drives the gaze ray, the reticle and gaze items frame by frame through GazeScene and compares
 * the journal of clicks and hover ends with exact frame numbers. The ray decides which item is
 * hovered, the hover starts the reticle's fill, and a full fill clicks the item. Frames count from
 * 0 in each scene and carry on across Run calls, so a second Run continues where the first
 * stopped. With the bench's fill time of 0.5 s at 60 frames per second, a fill takes 30 frames,
 * and changing either value shifts the expected numbers.
 */
#include <gtest/gtest.h>

#include "gaze/GazeScene.h"

using namespace arbook;
using namespace arbook::testing;

using Journal = std::vector<std::string>;

TEST(GazeReticle, FindsTheScenesReticleLazilyAndAgainAfterItIsDestroyed) {
    GazeScene g;
    // Drops the cached reference so that instance() has to search the scene.
    GazeReticle::_instance.reset();
    EXPECT_EQ(GazeReticle::instance(), g.reticle);
    // The cached reference must read as null once its object is destroyed, and must not block the
    // search for a later reticle.
    DestroyImmediate(g.reticle->sceneObject());
    EXPECT_EQ(GazeReticle::instance(), nullptr);
    auto* next = SceneObject::Create("Another")->AddComponent<GazeReticle>();
    EXPECT_EQ(GazeReticle::instance(), next);
}

TEST(GazeReticle, AppliesItsAuthoredVisibilityWhenCreatedAndToggleOnlyShowsOrHides) {
    GazeScene g;
    SceneObject* root = SceneObject::Create("Hidden");
    // Inactive while the fields are set, so that activation sees isOn as false, as it would with
    // authored values.
    root->SetActive(false);
    SceneObject* visible = SceneObject::Create("Visible", root->transform());
    auto* hidden = root->AddComponent<GazeReticle>();
    hidden->reticle = visible;
    hidden->isOn = false;
    root->SetActive(true);
    EXPECT_FALSE(visible->activeSelf());

    g.Add("A", 0);
    // Ten frames are well short of the 30-frame fill, so it is still running when the reticle is
    // hidden.
    g.Run("A*10");
    ASSERT_TRUE(g.reticle->isTweening);
    g.reticle->ToggleOnOff(false);
    EXPECT_FALSE(g.reticle->isOn);
    EXPECT_FALSE(g.reticle->reticle->activeSelf());
    EXPECT_TRUE(g.reticle->isTweening) << "a running fill is not touched";
}

TEST(GazeReticle, FillsOverItsTimeThenClicksOnce) {
    GazeScene g;
    g.Add("A", 0);
    g.Run("A*16");
    // Frame 0 is the first on the item, frame 1 the first hover; the fill is at about half now.
    EXPECT_NEAR(g.indicator->fillAmount(), 15 / 30.0f, 0.04f);
    EXPECT_TRUE(g.journal.empty());
    // 76 frames in total, yet a single click: the item that was just clicked is remembered as
    // previousGazeInteraction and is not filled again while the gaze stays on it.
    g.Run("A*60");
    EXPECT_EQ(g.journal, Journal{"A.click@30"});
    EXPECT_FLOAT_EQ(g.indicator->fillAmount(), 0.0f);
    EXPECT_FALSE(g.reticle->isTweening);
    EXPECT_EQ(g.reticle->previousGazeInteraction.get(), g.Item("A"));
}

namespace {

struct GazeCase {
    const char* name;
    const char* script;
    Journal journal;
};

// Found by GoogleTest by its name and signature; a failing case then prints its gaze script.
void PrintTo(const GazeCase& c, std::ostream* os) { *os << c.script; }

class GazeScenario : public ::testing::TestWithParam<GazeCase> {};

}  // namespace

// Each case gets a new scene, so its frame numbers start at 0. Wall has a collider but no gaze
// item.
TEST_P(GazeScenario, HoversAndClicksAsTheGazeMoves) {
    GazeScene g;
    g.Add("A", -2);
    g.Add("B", 2);
    g.Add("Wall", 0, /*gaze=*/false);
    g.Run(GetParam().script);
    EXPECT_EQ(g.journal, GetParam().journal);
}

// Where a hover starts depends on what came between. After a miss, the last item hovers at once:
// in "A*20 - A*35" the miss is frame 20, the hover starts on 21 and the click comes on 21 + 29 =
// 50. After another collider, the item needs one frame to be sighted first: in "A*20 B A*35" the
// hover starts on 22 and the click comes on 51.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, GazeScenario,
    ::testing::Values(
        GazeCase{"SingleFramesOnItemsDoNotHoverThem", "A B A - B - A", {}},
        // A hover starting on frame k clicks on frame k + 29: the fill advances on its own frame too.
        GazeCase{"ClickedItemIsNotFilledAgainUntilGazeLeaves", "A*100", {"A.click@30"}},
        GazeCase{
            "LookingAwayAndBackStartsANewFullFill", "A*40 - A*40", {"A.click@30", "A.end@40", "A.click@70"}},
        GazeCase{"InterruptedFillStartsAgainFromEmpty", "A*20 - A*35", {"A.end@20", "A.click@50"}},
        GazeCase{"ASingleFrameOnAnotherItemEndsTheHover", "A*20 B A*35", {"A.end@20", "A.click@51"}},
        GazeCase{"ASingleFrameOnABareColliderEndsTheHover", "A*20 Wall A*35", {"A.end@20", "A.click@51"}},
        GazeCase{"MovingStraightToAnotherItemHoversItOnTheNextFrame", "A*5 B*40", {"A.end@5", "B.click@35"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GazeReticle, TriggeredItemShowsHoverEveryFrameButNeverFills) {
    GazeScene g;
    g.Add("T", 0)->GetComponent<JournalItem>()->set_IsTriggered(true);
    g.Run("T*60");
    // 60 frames less the first, which only sights the item.
    EXPECT_EQ(g.Item("T")->hoverFrames, 59);
    EXPECT_TRUE(g.Item("T")->isHovering);
    EXPECT_FALSE(g.reticle->isTweening);
    EXPECT_TRUE(g.journal.empty());
}

TEST(GazeReticle, InterruptedFillLeavesTheIndicatorEmpty) {
    GazeScene g;
    g.Add("A", 0);
    // All three lengths are below the 30 frames of a full fill, so each look is interrupted early,
    // midway or late and none ends in a click.
    for (int held : {3, 12, 25}) {
        g.Run("A*" + std::to_string(held));
        EXPECT_GT(g.indicator->fillAmount(), 0.0f);
        g.Run("-");
        EXPECT_FLOAT_EQ(g.indicator->fillAmount(), 0.0f) << held;
        EXPECT_FALSE(g.reticle->isTweening);
    }
}

TEST(GazeReticle, HiddenReticleStillClicksAfterItsFillTime) {
    GazeScene g;
    g.Add("A", 0);
    // Visibility and filling are independent: the click comes on the same frame as with a visible
    // reticle.
    g.reticle->ToggleOnOff(false);
    g.Run("A*40");
    EXPECT_EQ(g.journal, Journal{"A.click@30"});
}

TEST(GazeReticle, ResetDuringAFillStillClicksTheItemUnderTheGaze) {
    GazeScene g;
    g.Add("A", 0);
    g.Run("A*10");
    // Reset forgets the current item but leaves the fill running. The click still lands on frame
    // 30, which shows that the fill was not restarted from empty.
    g.reticle->Reset();
    EXPECT_FALSE(g.reticle->gazeInteraction);
    EXPECT_TRUE(g.reticle->isTweening);
    g.Run("A*30");
    EXPECT_EQ(g.journal, Journal{"A.click@30"});
}

TEST(GazeReticle, ResetFromWithinAClickLetsTheItemBeFilledAgain) {
    GazeScene g;
    g.Add("A", 0)->GetComponent<JournalItem>()->resetOnClick = true;
    // The reset inside the click on frame 30 lets a new hover start on 31, which clicks on 31 + 29
    // = 60. The run ends at frame 61, long before a third click.
    g.Run("A*62");
    EXPECT_EQ(g.journal, (Journal{"A.click@30", "A.click@60"}));
}

TEST(GazeRaycast, ReturningToTheLastItemAfterAMissResumesTheHoverAtOnce) {
    GazeScene g;
    g.Add("A", 0);
    g.Run("A*5 - A");
    // Frames 1 to 4 hover, frame 5 misses, and frame 6 hovers again without a sighting frame: five
    // in all.
    EXPECT_EQ(g.Item("A")->hoverFrames, 5);
    EXPECT_TRUE(g.ray->isHovering);
}

TEST(GazeRaycast, ItemsOnAParentOfTheHitColliderAreNotHovered) {
    GazeScene g;
    SceneObject* parent = g.Add("A", 0);
    // The collider moves to a child at the same place, so the ray still hits something there, but
    // the gaze item sits one level above the hit object.
    DestroyImmediate(parent->GetComponent<BoxCollider>());
    SceneObject* child = SceneObject::Create("Child", parent->transform());
    child->transform()->set_localPosition(Vec3(0));
    child->AddComponent<BoxCollider>();
    g.Run("A*10");
    EXPECT_EQ(g.Item("A")->hoverFrames, 0);
}

TEST(GazeRaycast, HitsOnlyItsLayersWithinItsDistance) {
    GazeScene g;
    g.Add("A", 0);
    // The item's centre is 5 units away and its near face 4.5, so a ray of 4 ends short of it.
    g.ray->dist = 4;
    g.Run("A*5");
    EXPECT_EQ(g.Item("A")->hoverFrames, 0);
    g.ray->dist = 20;
    g.ray->layerMasks = LayerMask(1 << 9);
    g.Run("A*5");
    EXPECT_EQ(g.Item("A")->hoverFrames, 0);
    g.targets["A"]->set_layer(9);
    g.Run("A*5");
    // Neither earlier run hit the item, so the first of these five frames only sights it and four
    // hover.
    EXPECT_EQ(g.Item("A")->hoverFrames, 4);
}

TEST(GazeRaycast, DebugSpherePlacedAtTheHitOrAtFullLength) {
    GazeScene g;
    g.Add("A", 0);
    SceneObject* sphere = SceneObject::Create("DebugSphere");
    g.ray->debug = true;
    g.ray->debugSphere = sphere;
    g.Run("A");
    // The near face of a box centred at 5, not its centre. On a miss the sphere goes to the end of
    // the ray, at the bench's dist of 20.
    EXPECT_NEAR(sphere->transform()->position().z, 4.5f, 1e-4f);
    g.Run("-");
    EXPECT_NEAR(glm::length(sphere->transform()->position()), 20.0f, 1e-4f);
}

TEST(InteractiveItem, ClickStartsATwoSecondCoolDown) {
    GazeScene g;
    g.Add("A", 0);
    // 31 frames are numbers 0 to 30, so the run stops right after the click.
    g.Run("A*31");
    JournalItem* a = g.Item("A");
    ASSERT_EQ(g.journal, Journal{"A.click@30"});
    EXPECT_TRUE(a->IsDisabled());
    // Two seconds are 120 frames. After 119 the item is still disabled, and two more take it past
    // the end, which leaves a margin for rounding.
    g.Run("-*119");
    EXPECT_TRUE(a->IsDisabled());
    EXPECT_GT(a->delayTime, 0.0f);
    g.Run("-*2");
    EXPECT_FALSE(a->IsDisabled());
    EXPECT_FLOAT_EQ(a->delayTime, 0.0f);
}

TEST(GazeReticle, ClickThatDestroysTheReticleEndsTheFillQuietly) {
    GazeScene g;
    SceneObject* a = g.Add("A", 0);
    // Destroys the reticle from inside the click that its own fill has triggered. The frames left
    // in the run then check that neither the fill nor the ray trips over the missing reticle.
    struct Leaver : InteractiveItem {
        void Awake() override {}
        void HoveringBehavior() override {}
        void EndHoveringBehavior() override {}
        void ClickedBehavior() override { DestroyImmediate(GazeReticle::instance()->sceneObject()); }
    };
    // Removed first, so that Leaver is the only gaze item on the object.
    DestroyImmediate(a->GetComponent<JournalItem>());
    a->AddComponent<Leaver>();
    g.Run("A*40");
    EXPECT_EQ(GazeReticle::instance(), nullptr);
}
