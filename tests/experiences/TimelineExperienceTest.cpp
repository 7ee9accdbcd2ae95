// A page of timeline items: a click plays its timeline with the page's other experiences off and
// names its step; the end resets the page and switches it on once; playImmediately, target loss,
// and items that cannot play.

#include <gtest/gtest.h>

#include "experiences/FakeRecordProgress.h"
#include "experiences/InteractiveTimeline.h"
#include "experiences/PageScene.h"
#include "experiences/TimelineExperience.h"
#include "platform/timeline/TimelineAsset.h"
#include "platform/timeline/TimelinePlayer.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Another experience on the page, counting what it is told.
class CountingPage : public PageExperience {
public:
    // Counts calls, so a test can tell one completion from two.
    int on = 0, off = 0;
    void TurnOnExperienceBehavior() override { ++on; }
    void TurnOffExperienceBehavior() override { ++off; }
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override {}
};

// A page with a TimelineExperience, a counting experience, a "Content" object and timeline items
// A and B, each under a visible parent of its own, each with a half-second timeline.
struct TimelinePage {
    PageScene s;
    TimelineExperience* experience = nullptr;
    CountingPage* other = nullptr;
    SceneObject* content = nullptr;

    explicit TimelinePage(bool playImmediately = false) {
        // The page stays off until both items are wired, then wakes with everything in place and
        // gets one frame to start.
        experience = s.MakePage<TimelineExperience>("Timelines", /*active=*/false);
        experience->playImmediately = playImmediately;
        other = s.page->AddComponent<CountingPage>();
        content = PageScene::Child(PageScene::Child(s.page, "Model"), "Content");
        // Content is registered as one of the experience's models, so its active state shows
        // whether the timeline experience itself is on.
        experience->models.emplace_back(content->transform());
        Add("A");
        Add("B");
        s.page->SetActive(true);
        s.Step();
    }
    // The two flags leave out the step recorder or the timeline player, for the items that cannot
    // play.
    InteractiveTimeline* Add(const std::string& name, bool recorder = true, bool withDirector = true) {
        SceneObject* visible = PageScene::Child(s.page, name);
        SceneObject* o = PageScene::Child(visible, name + " item");
        TimelinePlayer* director = nullptr;
        if (withDirector) {
            // Beside the item, not on it: the item hides while its timeline plays.
            director = PageScene::Child(s.page, name + " timeline")->AddComponent<TimelinePlayer>();
            director->playOnAwake = false;
            // An empty timeline of half a second: it has a length and an end but moves nothing.
            director->asset = TimelineAsset::Read(nlohmann::json::parse(R"({"duration": 0.5, "tracks": []})"),
                                                  name + ".timeline.json", nullptr);
        }
        if (recorder) o->AddComponent<FakeRecordProgress>();
        auto* item = o->AddComponent<InteractiveTimeline>();
        // Stays null when no director was asked for.
        item->director = director;
        return item;
    }
    // The page must hold a child of this name with the "item" object below it, as Add builds them.
    InteractiveTimeline* Item(const std::string& name) {
        return s.page->transform()->Find(name + "/" + name + " item")->GetComponent<InteractiveTimeline>();
    }
    // Looks at the visible parent, not at the item, which hides for its own reasons while playing.
    bool Offered(const std::string& name) {
        return s.page->transform()->Find(name)->sceneObject()->activeSelf();
    }
    // Only for items added with a director, since the pointer is followed unchecked.
    bool Playing(const std::string& name) { return Item(name)->director->isPlaying(); }
    // How often the item's step was named, which needs an item with a recorder.
    int Named(const std::string& name) {
        return Item(name)->sceneObject()->GetComponent<FakeRecordProgress>()->floaterCalls;
    }
};

// Follows one whole round: offered, clicked, playing with everything else off, finished, offered
// again.
TEST(TimelineExperience, AClickPlaysWithThePageOffThenResetsAndTurnsThePageOnOnce) {
    TimelinePage p;
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.Offered("A"));
    EXPECT_TRUE(p.s.ReticleShown());
    p.Item("A")->Hovering();
    // Puts the reticle in the state it has while resting on A, so that its being cleared by the
    // click can be seen.
    p.s.reticle->previousGazeInteraction = p.Item("A");
    p.Item("A")->Clicked();
    EXPECT_EQ(p.other->off, 1);
    EXPECT_FALSE(p.content->activeSelf()) << "the timeline experience is off too";
    EXPECT_FALSE(p.Offered("A"));
    // B is withdrawn as well, so a second timeline cannot be chosen during the first.
    EXPECT_FALSE(p.Offered("B"));
    EXPECT_TRUE(p.Playing("A"));
    EXPECT_EQ(p.Named("A"), 1);
    EXPECT_FALSE(p.s.reticle->previousGazeInteraction) << "the reticle forgets the click";
    p.s.StepUntil([&] { return !p.Playing("A"); });
    // One more frame lets the completion run after the player has stopped.
    p.s.Step();
    EXPECT_TRUE(p.experience->playedOnce);
    EXPECT_EQ(p.other->on, 1);
    EXPECT_TRUE(p.Offered("A"));
    EXPECT_TRUE(p.Offered("B"));
    // A further sixty frames outlast another half-second timeline, so a repeated completion would
    // raise the count.
    p.s.Step(60);
    EXPECT_EQ(p.other->on, 1);
}

TEST(TimelineExperience, PlayImmediatelyPlaysOnTheFirstTurnOnOnlyUntilThePageIsLost) {
    TimelinePage p(/*playImmediately=*/true);
    // Experience control turns an experience on twice when it also waits for the intro.
    p.experience->TurnOnExperienceBehavior();
    p.experience->TurnOnExperienceBehavior();
    // Either item may be the one chosen, so the test asks only that one of them plays.
    EXPECT_TRUE(p.Playing("A") || p.Playing("B"));
    p.s.StepUntil([&] { return !p.Playing("A") && !p.Playing("B"); });
    p.s.Step();
    // If both turn-ons had left a completion waiting, this would be 2.
    EXPECT_EQ(p.other->on, 1) << "one completion, however often it was started";
    p.experience->TurnOnExperienceBehavior();
    EXPECT_FALSE(p.Playing("A") || p.Playing("B")) << "offered, not replayed";
    EXPECT_TRUE(p.Offered("A"));
    // Losing the page clears playedOnce, which is what allows the next turn-on to play by itself
    // again.
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(p.experience->playedOnce);
    p.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(p.Playing("A") || p.Playing("B")) << "found again: plays again";
}

TEST(TimelineExperience, LosingThePageWhileATimelinePlaysStopsItAndItsCompletion) {
    TimelinePage p;
    p.experience->TurnOnExperienceBehavior();
    p.Item("B")->Clicked();
    // Ten frames are well inside the half second, so the loss interrupts a timeline that is still
    // running.
    p.s.Step(10);
    p.experience->TargetLostBehavior();
    EXPECT_FALSE(p.Playing("B"));
    EXPECT_FALSE(p.Offered("B"));
    // Runs past the moment the timeline would have ended, to show that no completion is left to
    // switch the page on.
    p.s.Step(60);
    EXPECT_EQ(p.other->on, 0);
    EXPECT_FALSE(p.experience->playedOnce);
}

struct BrokenItemCase {
    const char* name;
    // False leaves that part out of the item; each case lacks exactly one.
    bool recorder, director;
    const char* error;
};

// GoogleTest finds this overload by argument lookup and prints the case by its name.
void PrintTo(const BrokenItemCase& c, std::ostream* os) { *os << c.name; }

class BrokenItem : public ::testing::TestWithParam<BrokenItemCase> {};

TEST_P(BrokenItem, IsRefusedWithAnErrorBeforeThePageChanges) {
    const BrokenItemCase& c = GetParam();
    TimelinePage p;
    // Off while C is added, so C becomes active only after its director has been set or left out.
    p.s.page->SetActive(false);
    InteractiveTimeline* item = p.Add("C", c.recorder, c.director);
    p.s.page->SetActive(true);
    p.experience->TurnOnExperienceBehavior();
    item->Clicked();
    EXPECT_TRUE(p.s.log.Contains(c.error));
    // The refusal must come before anything is switched off; otherwise the page would wait, dark,
    // for the end of a timeline that never began.
    EXPECT_EQ(p.other->off, 0);
    EXPECT_TRUE(p.Offered("C"));
    EXPECT_TRUE(p.content->activeSelf());
}

// The last argument turns each case's name into the test's suffix, so names may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TimelineExperience, BrokenItem,
    ::testing::Values(
        BrokenItemCase{"WithoutARecordProgress", false, true,
                       "InteractiveTimeline on 'C item' has no RecordProgress: its click does nothing"},
        BrokenItemCase{"WithoutADirector", true, false,
                       "InteractiveTimeline on 'C item' has no director to play: its click does nothing"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
