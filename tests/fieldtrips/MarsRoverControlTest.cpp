// The Mars trip's flow: the ambience and the description, the marker's route, and what follows
// the drive: the trip again, or the book.

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/MarsPathWaypoint.h"
#include "fieldtrips/MarsRoverControl.h"
#include "platform/tween/TweenPath.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

TEST(MarsTrip, TheAmbienceStartsWithTheBackButtonAndTheDescriptionAfterTimeBeforeVO) {
    TripScene s;
    s.Add<MarsRoverControl>("Mars", [](MarsRoverControl& c) { c.timeBeforeVO = 1.5f; });
    s.Step();
    EXPECT_TRUE(s.anchor->isShowing);
    EXPECT_TRUE(AudioManager::IsPlaying("Space"));
    // With the first frame this comes to about 1.42 s, just short of the 1.5 s wait; the next 0.15
    // s carries it past, so the start is held between the two.
    s.StepSeconds(1.4);
    EXPECT_FALSE(AudioManager::IsPlaying("13_Mars_Des"));
    s.StepSeconds(0.15);
    EXPECT_TRUE(AudioManager::IsPlaying("13_Mars_Des"));
}

TEST(MarsTrip, TheBackButtonReturnsToTheBookThroughTheHeadsetWarningInMixedMode) {
    TripScene s(DisplayMode::Mixed);
    s.Add<MarsRoverControl>("Mars", [](MarsRoverControl&) {});
    s.Step();
    s.ClickBack();
    const double seconds = s.StepUntilActive("AR_Main", 8);
    EXPECT_NEAR(seconds, 0.5 + StereoVRHelper::kWarningSeconds, 0.1) << "its fade, then the warning";
    // Asked once the book is open: the ambience must not play on there.
    EXPECT_FALSE(AudioManager::IsPlaying("Space"));
}

// The expected seconds are timeAfterVO plus the half-second fade, 2 + 0.5, while a negative
// timeAfterVO means no wait at all, just the 0.5.
struct AfterDrive {
    const char* name;
    float timeAfterVO;
    const char* next;
    double seconds;  // until it is loaded
};

void PrintTo(const AfterDrive& c, std::ostream* os) { *os << c.name; }

class MarsAfterDrive : public ::testing::TestWithParam<AfterDrive> {};

TEST_P(MarsAfterDrive, TheTripStartsAgainAfterTimeAfterVOOrANegativeOneGoesBackToTheBook) {
    const AfterDrive& c = GetParam();
    TripScene s;
    auto* control =
        s.Add<MarsRoverControl>("Mars", [&](MarsRoverControl& m) { m.timeAfterVO = c.timeAfterVO; });
    s.Step();
    // Called directly in place of a finished drive, so the time counted below starts here.
    control->OnComplete();
    // The book's scene of that name, not the one built here.
    const std::string marker = std::string(c.next) + " marker";
    // The trip built here is itself active as "VR", so the scene's name could not tell a fresh
    // load from never having left; the marker object can.
    EXPECT_NEAR(s.StepUntil([&] { return s.engine.Find(marker) != nullptr; }, 6), c.seconds, 0.05);
    s.StepSeconds(1);
    EXPECT_NE(s.engine.Find(marker), nullptr) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(Mars, MarsAfterDrive,
                         ::testing::Values(AfterDrive{"StartsAgain", 2, "VR", 2 + 0.5},
                                           AfterDrive{"NegativeGoesBack", -1, "AR_Main", 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MarsTrip, TheMarkerTravelsItsRouteAfterItsDelayEasingInAndOutAndTellsWhenItStartsAndEnds) {
    TripScene s;
    int started = 0, completed = 0;
    SceneObject* markerObject = nullptr;
    auto* marker = s.Add<MarsPathWaypoint>("Marker", [&](MarsPathWaypoint& w) {
        markerObject = w.sceneObject();
        w.sceneObject()->AddComponent<TweenPath>()->points = {Vec3(0, 0, 0), Vec3(0, 0, 10)};
        // Works as the seconds the route takes, not as units a second: the checks below expect
        // half the way at 2 s and the end by 4 s, where 10 units at 4 a second would take 2.5 s.
        w.speed = 4;
        w.delay = 1;
        w.OnStart.AddListener([&] { ++started; });
        w.OnComplete.AddListener([&] { ++completed; });
    });
    s.Step();
    EXPECT_EQ(markerObject->transform()->position(), Vec3(0));
    // The delay of 1 s is held between two looks, at about 0.92 s (still waiting) and 1.12 s
    // (started).
    s.StepSeconds(0.9);
    EXPECT_EQ(started, 0);
    EXPECT_EQ(markerObject->transform()->position(), Vec3(0));
    s.StepSeconds(0.2);
    EXPECT_EQ(started, 1);
    s.StepSeconds(0.9);  // 1 s into the 4 s route: a quarter of the time, an eighth of the way
    // Easing in covers 2 * t * t of the way in the first half: 2 * 0.25 * 0.25 = 0.125, so z is
    // 1.25. An even pace would give 2.5, outside the tolerance.
    EXPECT_NEAR(markerObject->transform()->position().z, 10 * 0.125f, 0.3f);
    s.StepSeconds(1.0);  // half the time, half the way
    EXPECT_NEAR(markerObject->transform()->position().z, 5, 0.2f);
    // About 4.1 s into the route, just past its end, so the marker rests on the last point and
    // completion has been told exactly once.
    s.StepSeconds(2.1);
    EXPECT_EQ(completed, 1);
    EXPECT_NEAR(markerObject->transform()->position().z, 10, 1e-4f);
    (void)marker;
}

TEST(MarsTrip, AMarkerWithoutARouteWarnsNamingItAndStays) {
    TripScene s;
    // No TweenPath is added to the object here, unlike in the test above; the warning has to name
    // both the object and the field.
    s.Add<MarsPathWaypoint>("Marker", [](MarsPathWaypoint&) {});
    s.Step();
    EXPECT_TRUE(s.log.ContainsSubstring("MarsPathWaypoint on 'Marker': path"))
        << ::testing::PrintToString(s.log.Messages());
}

}  // namespace
