// When a found page plays its intro (journal "<page>.off": the intro runs, experiences off) and
// when it turns its experiences on at once ("<page>.on": the intro has played).

#include <gtest/gtest.h>

#include "tracking/ArScene.h"

using namespace arbook;
using namespace arbook::testing;

using Journal = std::vector<std::string>;

namespace {

// One script with its expected journal. "A*40" stands for forty frames of A. Forty frames outlast
// an intro, which ends between frames 29 and 31, while five or ten leave it unfinished.
struct IntroCase {
    const char* name;
    bool linkAB;
    bool resetA;
    const char* script;
    Journal journal;
};

void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.script; }

class IntroRules : public ::testing::TestWithParam<IntroCase> {};

// Pages A (0), B (1) and C (2), each with an intro; A and B linked partners when asked.
void AddPages(ArScene& ar, bool linkAB, bool resetA) {
    // The offsets point at each other: A in slot 0 with 1 reaches slot 1, and B in slot 1 with -1
    // reaches slot 0. C has no link, so it serves as the unrelated page.
    ar.AddPage("A", {.linked = linkAB, .numberOff = 1, .resetOnLost = resetA, .intro = true});
    ar.AddPage("B", {.linked = linkAB, .numberOff = -1, .intro = true});
    ar.AddPage("C", {.intro = true});
}

}  // namespace

// The whole script runs before the journal is compared, so both the order and the number of
// entries matter. A page that finds its intro already played records "on" in place of "off".
TEST_P(IntroRules, FoundPagePlaysItsIntroOnlyWhenItHasNotPlayed) {
    const IntroCase& c = GetParam();
    ArScene ar;
    AddPages(ar, c.linkAB, c.resetA);
    auto frames = ArScene::Tokens(c.script);
    ar.Open(frames);
    ar.Step(static_cast<int>(frames.size()));
    EXPECT_EQ(ar.journal, c.journal);
}

// In "A*40 B*5 A*5 B" only A's first found records "off". Its intro then counts for B as well, so
// five frames per page are enough for the later switches. When C plays in between, as in "A*40
// C*40 B", the shared intro no longer counts and B starts with "off".
INSTANTIATE_TEST_SUITE_P(Scenarios, IntroRules,
                         ::testing::Values(IntroCase{"PlayedIntroIsKeptWhenThePageIsLostAndFound",
                                                     false,
                                                     false,
                                                     "A*40 - A",
                                                     {"A.off", "A.lost", "A.on"}},
                                           IntroCase{"LosingThePageDuringItsIntroReplaysItNextTime",
                                                     false,
                                                     false,
                                                     "A*10 - A*40 - A",
                                                     {"A.off", "A.lost", "A.off", "A.lost", "A.on"}},
                                           IntroCase{"AnotherPageTakingChargeMakesTheIntroPlayAgain",
                                                     false,
                                                     false,
                                                     "A*40 B*40 A",
                                                     {"A.off", "A.lost", "B.off", "B.lost", "A.off"}},
                                           IntroCase{"LinkedPartnersShareOnePlayedIntro",
                                                     true,
                                                     false,
                                                     "A*40 B*5 A*5 B",
                                                     {"A.off", "A.lost", "B.on", "B.lost", "A.on", "A.lost",
                                                      "B.on"}},
                                           IntroCase{"LinkedPageReplaysAfterAnUnrelatedPagePlayed",
                                                     true,
                                                     false,
                                                     "A*40 C*40 B",
                                                     {"A.off", "A.lost", "C.off", "C.lost", "B.off"}},
                                           IntroCase{"ResetOnLossReplaysTheIntroOnEveryFound",
                                                     false,
                                                     true,
                                                     "A*40 - A*40 - A",
                                                     {"A.off", "A.lost", "A.off", "A.lost", "A.off"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IntroRules, IntroEndTurnsOnTheExperiencesThatWaitForItAndShowsTheReticle) {
    ArScene ar;
    Journal reticle;
    ExperienceHooks::toggleReticle = [&](bool on) { reticle.push_back(on ? "on" : "off"); };
    SceneObject* page = ar.AddPage("A", {.usesReticle = true, .intro = true}, 2);
    // Only the second of the page's two experiences waits for the intro. Both record "off" when
    // the page is found, but the intro's end adds a single "on".
    page->GetComponents<PageExperience>()[1]->enableOnIntroComplete = true;
    ExperienceControl* control = ArScene::Control(page);
    ar.Open("A*40");
    // Stops just short of the intro's end, and the two further frames carry it past.
    ar.Step(29);
    EXPECT_TRUE(control->playableDirector->isPlaying());
    EXPECT_FALSE(control->IntroPlayed());
    EXPECT_EQ(ar.journal, (Journal{"A.off", "A.off"}));
    ar.Step(2);
    EXPECT_TRUE(control->IntroPlayed());
    EXPECT_EQ(ar.journal, (Journal{"A.off", "A.off", "A.on"})) << "only the experience waiting for the intro";
    EXPECT_EQ(reticle, (Journal{"off", "on", "on"})) << "lost at start, found, then the intro's end";
    // The hook refers to the local vector, which is destroyed before the scene, so it must be
    // cleared before the test returns.
    ExperienceHooks::toggleReticle = nullptr;
}

// Ten frames start the intro and the eleventh loses the page, which stops the director. The last
// forty find the page again, and this adds one "off" for the new run and no "on" left over from
// the first.
TEST(IntroRules, LosingThePageStopsTheIntroWhereItIs) {
    ArScene ar;
    SceneObject* page = ar.AddPage("A", {.intro = true});
    ar.Open("A*10 - A*40");
    ar.Step(10);
    TimelinePlayer* director = ArScene::Control(page)->playableDirector.get();
    EXPECT_GT(director->time(), 0.0);
    ar.Step();
    EXPECT_FALSE(director->isPlaying());
    ar.Step(40);
    EXPECT_EQ(ar.journal, (Journal{"A.off", "A.lost", "A.off"}))
        << "the stopped intro's wait turned nothing on";
}

// The controller that last had charge is held in a static, so it outlasts the scene. After a
// reload it is stale, its object gone, yet it can still tell whether the page found first is the
// same one or its linked partner. The journal checked here holds only what happened since the
// reload.
TEST(IntroRules, AfterASceneReloadTheSamePageFoundFirstKeepsItsPlayedIntro) {
    struct Case {
        bool clear;
        bool linkAB;
        const char* foundFirst;
        const char* expected;
    };
    for (const Case& c : {Case{false, false, "A", "A.on"}, Case{false, false, "B", "B.off"},
                          Case{false, true, "B", "B.on"}, Case{true, false, "A", "A.off"}}) {
        ArScene ar;
        AddPages(ar, c.linkAB, false);
        ar.Open("A*40");
        ar.Step(40);
        // Has to come before the reload: with nothing remembered, even the same page plays its
        // intro again.
        if (c.clear) ExperienceControl::ClearController();
        ar.Reload(c.foundFirst);
        EXPECT_EQ(ExperienceControl::currentController.stale(), !c.clear);
        ar.Step();
        EXPECT_EQ(ar.journal, Journal{c.expected})
            << c.foundFirst << (c.clear ? " after ClearController" : "");
    }
}

TEST(IntroRules, FoundWhileTransitioningOnlyForgetsALinkedPagesIntro) {
    ArScene ar;
    bool transitioning = false;
    ExperienceHooks::transitioning = &transitioning;
    AddPages(ar, true, false);
    ar.Open("A*5 C*5 B");
    ExperienceControl* b = ar.manager->experiences[1].get();
    // Marks B's intro as played without showing B. The assertion below confirms the mark survived
    // A and C, since otherwise the later check that it was forgotten would prove nothing.
    b->SkipExperience();
    ar.Step(10);
    ASSERT_TRUE(b->IntroPlayed());
    ar.journal.clear();
    // Set only for the last frame, where the script switches from C to B. C is lost as usual, but
    // B's found records nothing and C stays the current controller.
    transitioning = true;
    ar.Step();
    EXPECT_FALSE(b->IntroPlayed()) << "C was played last, unrelated to B";
    EXPECT_EQ(ar.journal, Journal{"C.lost"}) << "B's found starts nothing";
    EXPECT_EQ(ExperienceControl::currentController.live(), ar.manager->experiences[2].get());
}
