// The descent and the Earth trips: the timeline after the entry fade, the swap of models, the
// way out at the timeline's end, by the exit (which records the trip) and by the back button in
// each phase.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/EarthVR.h"
#include "fieldtrips/ParachuteManager.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

class Descent : public ::testing::Test {
protected:
    // Puts a timeline of the given length on the descent's own object. The two models are made
    // first because the setup callback reads the members inside and outside when it hands them
    // over.
    ParachuteManager* MakeDescent(float seconds) {
        inside = SceneObject::Create("Capsule inside");
        outside = SceneObject::Create("Capsule outside");
        // The state before a swap: the inside shown, the outside hidden.
        outside->SetActive(false);
        return s.Add<ParachuteManager>("Descent", [&](ParachuteManager& p) {
            p.director = s.Timeline(p.sceneObject(), seconds);
            p.interior = inside;
            p.exterior = outside;
        });
    }
    TripScene s;
    SceneObject* inside = nullptr;
    SceneObject* outside = nullptr;
};

TEST_F(Descent, AfterTheEntryFadeTheTimelinePlaysAndAtItsEndTheChildIsBackWithoutARecord) {
    ParachuteManager* descent = MakeDescent(3);
    // 0.4 s and then 0.6 s lie on either side of the half-second entry fade, so the back button
    // and the timeline must both appear between them.
    s.StepSeconds(0.4);
    EXPECT_FALSE(s.anchor->isShowing) << "the entry fade first";
    EXPECT_FALSE(descent->director->isPlaying());
    s.StepSeconds(0.2);
    EXPECT_TRUE(s.anchor->isShowing);
    EXPECT_TRUE(descent->director->isPlaying());
    // Counted from 0.6 s, when the timeline has already run for about 0.1 s; the tolerance covers
    // that.
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 5), 3 + 0.5, 0.1) << "the timeline, then the return's fade";
    EXPECT_EQ(s.book.saves, 0);
}

TEST_F(Descent, SwapModelsTurnsInsideOutBehindAFade) {
    ParachuteManager* descent = MakeDescent(10);
    s.StepSeconds(1);
    descent->SwapModels();
    // The models change places at full dark, half a second after the call: not yet at 0.45 s, done
    // by 0.55 s.
    s.StepSeconds(0.45);
    EXPECT_TRUE(inside->activeSelf()) << "while the screen darkens";
    s.StepSeconds(0.1);
    EXPECT_FALSE(inside->activeSelf());
    EXPECT_TRUE(outside->activeSelf());
    s.StepSeconds(0.25);
    // The w of the colour is its alpha; a screen that stayed dark after the swap would still be
    // near 1.
    EXPECT_LT(s.fadeImage->color().w, 0.75f) << "and it lightens again";
}

struct ExitCase {
    const char* name;
    bool backButtonUsed;
    int saves;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class DescentExit : public Descent, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(DescentExit, TheExitRecordsTheTripUnlessTheBackButtonWasUsed) {
    ParachuteManager* descent = MakeDescent(10);
    s.StepSeconds(2);
    // Must come before ExitScene, which settles the record within the call: saves is checked below
    // with no frame in between.
    if (GetParam().backButtonUsed) descent->UsedBackButton();
    descent->ExitScene();
    EXPECT_FALSE(s.anchor->isShowing);
    EXPECT_EQ(s.book.saves, GetParam().saves);
    EXPECT_GT(s.StepUntilActive("AR_Main", 2), 0);
    EXPECT_EQ(s.book.saves, GetParam().saves) << "the timeline's end leads to no second record or return";
}

INSTANTIATE_TEST_SUITE_P(Descent, DescentExit,
                         ::testing::Values(ExitCase{"Completed", false, 1},
                                           ExitCase{"AfterTheBackButton", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The timeline lasts 30 s and the wait is at most 3 s, so the return can only come from the
// button.
TEST_F(Descent, TheBackButtonStopsTheTimelineAndTheChildIsBackWithoutARecord) {
    ParachuteManager* descent = MakeDescent(30);
    s.StepSeconds(2);
    s.ClickBack();
    // No frame is stepped after the click, so the timeline has to stop in the click itself, not
    // when the fade ends.
    EXPECT_FALSE(descent->director->isPlaying());
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 3), 0.5, 0.1);
    EXPECT_EQ(s.book.saves, 0);
}

class Earth : public ::testing::Test {
protected:
    // Sets the three spans of the trip: the pause before the timeline, the timeline, and the wait
    // after it. The director is not assigned, unlike in MakeDescent, yet the tests read it, so the
    // trip has to find it on its own object.
    EarthVR* MakeEarth(float timeBeforeVO, float seconds, float timeAfterVO) {
        return s.Add<EarthVR>("Earth", [&](EarthVR& e) {
            s.Timeline(e.sceneObject(), seconds);
            e.timeBeforeVO = timeBeforeVO;
            e.timeAfterVO = timeAfterVO;
            e.ambiance = "Ambience";
        });
    }
    TripScene s;
};

TEST_F(Earth, TheTimelinePlaysAfterTheFadeAndTimeBeforeVOAndTheTripLeavesTimeAfterVOAfterItsEnd) {
    EarthVR* earth = MakeEarth(1, 2, 1.5f);
    // The fade ends at 0.5 s and the pause of 1 s at 1.5 s: at 0.55 s only the back button is
    // there, at 1.55 s the timeline plays.
    s.StepSeconds(0.55);
    EXPECT_TRUE(s.anchor->isShowing);
    EXPECT_FALSE(earth->director->isPlaying());
    s.StepSeconds(1);
    EXPECT_TRUE(earth->director->isPlaying());
    earth->PlayAmbiance();
    EXPECT_TRUE(AudioManager::IsPlaying("Ambience"));
    EXPECT_NEAR(s.StepUntilActive("AR_Main", 8), 2 + 1.5 + 0.5, 0.1);
}

TEST_F(Earth, WithANegativeTimeAfterVOItStaysAfterTheTimelineUntilTheBackButton) {
    EarthVR* earth = MakeEarth(0, 1, -1);
    // The timeline is over after about 1.5 s, so more than ten seconds of staying follow before
    // the button is used.
    s.StepSeconds(12);
    EXPECT_EQ(TripBook::Active(), "VR");
    EXPECT_FALSE(earth->director->isPlaying());
    s.ClickBack();
    EXPECT_GT(s.StepUntilActive("AR_Main", 3), 0);
}

// The back button in each phase of the trip: the pause before the timeline, the timeline, and
// the stay after it. Each leads back to the book within the two fades, records nothing, and
// leaves no timeline playing behind the dark.
struct Phase {
    const char* name;
    // Seconds from the start. With the spans set in the test, the fade lasts to 0.5, the pause to
    // 2.5 and the timeline to 5.5, so 1.0, 3.5 and 7.0 fall one in each phase.
    double at;
};

void PrintTo(const Phase& c, std::ostream* os) { *os << c.name; }

class EarthBack : public Earth, public ::testing::WithParamInterface<Phase> {};

TEST_P(EarthBack, TheBackButtonLeadsBackToTheBookInEveryPhase) {
    // With -1 the trip does not leave by itself after the timeline, so in each phase the return is
    // the button's doing.
    EarthVR* earth = MakeEarth(2, 3, -1);
    s.StepSeconds(GetParam().at);
    s.ClickBack();
    bool playedInTheDark = false;
    const double back = s.StepUntil(
        [&] {
            // Comes first so that earth is not read once its scene has given way to the book.
            if (TripBook::Active() == "AR_Main") return true;
            // Kept once true: a timeline that starts during the fade and stops again still counts.
            playedInTheDark = playedInTheDark || earth->director->isPlaying();
            return false;
        },
        3);
    EXPECT_GT(back, 0);
    // Two fades of half a second make 1.0, with 0.1 to spare; the wait above runs to 3 s, so a
    // late return can be told from none.
    EXPECT_LE(back, 1.1);
    EXPECT_FALSE(playedInTheDark);
    EXPECT_EQ(s.book.saves, 0);
}

INSTANTIATE_TEST_SUITE_P(Earth, EarthBack,
                         ::testing::Values(Phase{"BeforeTheTimeline", 1.0}, Phase{"DuringTheTimeline", 3.5},
                                           Phase{"AfterTheTimeline", 7.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EarthTrip, TheExitRecordsTheTripUnlessTheBackButtonWasUsed) {
    for (bool used : {false, true}) {
        SCOPED_TRACE(used);
        // A new scene in each pass, so that its count of saves starts afresh.
        TripScene trip;
        auto* earth = trip.Add<EarthVR>("Earth", [&](EarthVR& e) { trip.Timeline(e.sceneObject(), 5); });
        trip.StepSeconds(1);
        // Marks the button as used before the exit, which then leaves without a record but still
        // goes back to the book.
        if (used) earth->BackButtonUsed();
        earth->ExitScene();
        EXPECT_EQ(trip.book.saves, used ? 0 : 1);
        EXPECT_GT(trip.StepUntilActive("AR_Main", 2), 0);
    }
}

}  // namespace
