/*
 * Plays a short scripted sequence through the replay tracker and checks what each Update reports.
 * Every Update of a started tracker moves one frame on, so the tests count their calls to reach
 * the frame they want. Others cover starting with a wrong type and the record kept of loaded data
 * files.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

using namespace arbook;

namespace {

// Frame 0 has no state, frame 1 has a state with nothing tracked, and frames 2 and 3 track two
// pages. Page1 comes first in the list, which makes it the main trackable.
ReplayImageTracker Scripted() {
    return ReplayImageTracker(ReplayScript::Parse(R"({"frames": [
        {"frame": 0, "noState": true},
        {"frame": 1, "tracked": []},
        {"frames": "2-3", "tracked": [
            {"name": "Page1", "id": "7", "position": [0.1, 0, 0.5], "rotation": [-90, 0, 0]},
            {"name": "Page2", "position": [0, 0, 1]}]}]})", "s.json"));
}

}  // namespace

TEST(ReplayImageTracker, ReportsEachUpdateAsTheScriptSays) {
    auto tracker = Scripted();
    ASSERT_TRUE(tracker.Start(TrackerType::ImageTarget));
    EXPECT_FALSE(tracker.Update().has_value());  // frame 0: no state

    auto empty = tracker.Update();  // frame 1: nothing tracked
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->trackingResult().trackable().IsValid());
    EXPECT_EQ(empty->trackingResult().trackable().nativeHandle(), 0u);

    auto seen = tracker.Update();  // frame 2
    ASSERT_TRUE(seen.has_value());
    const Trackable& t = seen->trackingResult().trackable();
    EXPECT_TRUE(t.IsValid());
    EXPECT_EQ(t.name(), "Page1");
    EXPECT_EQ(t.id(), "7");
    EXPECT_NEAR(glm::distance(t.position(), Vec3(0.1f, 0, 0.5f)), 0.0f, 1e-6f);
    EXPECT_LT(Quat::Angle(t.rotation(), Quat::Euler(-90, 0, 0)), 0.01f);
    // The script tracks two pages in this frame, but without the multi option only the first is
    // reported.
    EXPECT_EQ(seen->trackingResult().trackables().size(), 1u) << "normal mode reports one page";

    auto after = tracker.Update();  // frame 3
    auto beyond = tracker.Update();  // frame 4: past the script
    ASSERT_TRUE(after && beyond);
    // A page keeps its native handle from frame to frame, so the handle can tell whether it is
    // still the same page.
    EXPECT_EQ(after->trackingResult().trackable().nativeHandle(), t.nativeHandle());
    // Running past the script still gives a state, unlike the noState of frame 0, but its
    // trackable is invalid.
    EXPECT_FALSE(beyond->trackingResult().trackable().IsValid());
}

TEST(ReplayImageTracker, MultiModeReportsEveryScriptedPageWithTheFirstAsTrackable) {
    auto tracker = Scripted();
    tracker.SetTrackingOption(TrackingOption::Multi);
    tracker.Start(TrackerType::ImageTarget);
    // These two calls use up frames 0 and 1, so the next one reports frame 2.
    tracker.Update();
    tracker.Update();
    auto seen = tracker.Update();
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->trackingResult().trackables().size(), 2u);
    EXPECT_EQ(seen->trackingResult().trackable().name(), "Page1");
    EXPECT_NE(seen->trackingResult().trackables()[1].nativeHandle(), seen->trackingResult().trackable().nativeHandle());
}

TEST(ReplayImageTracker, StoppedTrackerGivesNoStateAndKeepsItsPlaceInTheScript) {
    auto tracker = Scripted();
    EXPECT_FALSE(tracker.Update().has_value()) << "not started yet";
    tracker.Start(TrackerType::ImageTarget);
    tracker.Update();
    tracker.Update();
    tracker.Stop();
    // Updates while stopped must not use up frames: the script has played 0 and 1, so after the
    // restart the next frame is 2.
    EXPECT_FALSE(tracker.Update().has_value());
    EXPECT_FALSE(tracker.Update().has_value());
    tracker.Start(TrackerType::ImageTarget);
    auto resumed = tracker.Update();
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(resumed->frameIndex(), 2);
    EXPECT_EQ(resumed->trackingResult().trackable().name(), "Page1");
}

TEST(ReplayImageTracker, RefusesTrackerTypesOtherThanImageTargets) {
    LogCapture log;
    ReplayImageTracker tracker;
    EXPECT_FALSE(tracker.Start(1));
    EXPECT_FALSE(tracker.isStarted());
    EXPECT_TRUE(log.Contains("Image tracker: tracker type 1 is not supported (image targets are type 2)"));
}

TEST(ReplayImageTracker, RecordsEveryLoadAndItsFiles) {
    ReplayImageTracker tracker;
    tracker.AddTrackerData("/packaged/Vuforia/A.xml");
    EXPECT_TRUE(tracker.LoadTrackerData());
    tracker.AddTrackerData("/packaged/Vuforia/B.xml");
    EXPECT_TRUE(tracker.LoadTrackerData());
    EXPECT_EQ(tracker.loadCount(), 2);
    // A.xml appears once although two loads ran, so the second load took only the file added after
    // the first.
    EXPECT_EQ(tracker.loadedFiles(), (std::vector<std::string>{"/packaged/Vuforia/A.xml", "/packaged/Vuforia/B.xml"}));
    EXPECT_TRUE(tracker.loadedTargets().empty()) << "missing files hold no targets";

    tracker.AddTrackerData(std::string(ARBOOK_SOURCE_DIR) + "/content/demo/packaged/Vuforia/DemoBook.xml");
    tracker.LoadTrackerData();
    // The two missing files added nothing, so the targets are just those of this data set, in
    // order.
    EXPECT_EQ(tracker.loadedTargets(), (std::vector<std::string>{"page1", "page2", "page3", "page4"}));
}
