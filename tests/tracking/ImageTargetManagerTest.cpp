/*
 * Plays scripts of tracker frames through an ArScene and compares what the image target manager
 * did with the expected journal, log or tracker state. Each test adds its pages first, then opens
 * the scene with a script, then steps frames. Journal entries read as page, event and the
 * zero-based frame, so "A lost@2" means that A was lost on the third frame.
 */
#include <gtest/gtest.h>

#include "tracking/ArScene.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// One script with the events it must raise. The name becomes part of the generated test's name, so
// it must be unique and hold only letters, digits or underscores.
struct PollCase {
    const char* name;
    const char* script;
    std::vector<std::string> events;
};

// GoogleTest finds this by argument lookup and prints the script when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const PollCase& c, std::ostream* os) { *os << c.script; }

class ImageTargetManagerPoll : public ::testing::TestWithParam<PollCase> {};

}  // namespace

TEST_P(ImageTargetManagerPoll, RaisesOneFoundAndOneLostPerPageChange) {
    const PollCase& c = GetParam();
    ArScene ar;
    ar.AddPage("A", {.journalTracking = true}, 0);
    ar.AddPage("B", {.journalTracking = true}, 0);
    auto frames = ArScene::Tokens(c.script);
    ar.Open(frames);
    // One step per token, so the script is played to its end and a late extra event would show in
    // the journal.
    ar.Step(static_cast<int>(frames.size()));
    EXPECT_EQ(ar.journal, c.events);
}

// In a script a page name is a frame that tracks it, "-" a frame that tracks nothing, "~" a frame
// that brings no state, and "_" a tracked target with a blank name. In "A ~ ~ A - ~ -" the "~"
// frames keep A found, the "-" at index 4 loses it, and the last "-" has nothing left to lose.
INSTANTIATE_TEST_SUITE_P(
    Scenarios, ImageTargetManagerPoll,
    ::testing::Values(PollCase{"PageHeldInViewIsFoundOnce", "A A A A A A", {"A found@0"}},
                      PollCase{"LosingThePageRaisesOneLost", "A A - - -", {"A found@0", "A lost@2"}},
                      PollCase{"DirectSwitchLosesTheOldPageBeforeFindingTheNew",
                               "A A B B",
                               {"A found@0", "A lost@2", "B found@2"}},
                      PollCase{"FrameWithoutStateChangesNothing", "A ~ ~ A - ~ -", {"A found@0", "A lost@4"}},
                      PollCase{"NoStateBeforeAnyPageRaisesNothing", "~ ~ ~", {}},
                      PollCase{
                          "ReturningToAPageFindsItAgain", "A - A", {"A found@0", "A lost@1", "A found@2"}},
                      PollCase{"UnregisteredNameLosesTheCurrentPageAndIsIgnored",
                               "A X X B",
                               {"A found@0", "A lost@1", "B found@3"}},
                      PollCase{"BlankTrackedNameMatchesNoPage", "_ _ A", {"A found@2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A is logged at frames 0 and 5, on each change to it. X stays for three frames but is logged and
// warned about once, because only the change counts.
TEST(ImageTargetManager, LogsEachPageChangeAndWarnsOnceAboutAnUnregisteredTarget) {
    ArScene ar;
    ar.AddPage("A", {}, 0);
    ar.Open("A A X X X A");
    ar.Step(6);
    EXPECT_EQ(ar.log.Count("trackable = A"), 2);
    EXPECT_EQ(ar.log.Count("trackable = X"), 1);
    auto warnings = ar.log.Messages(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'X'"), std::string::npos);
    EXPECT_EQ(ar.manager->currentlyTargeted.get(), ar.manager->imageTrackablesMap.Find("A"));
}

TEST(ImageTargetManager, RegistersTrackablesOncePerNameAndSkipsBlankOrInactiveOnes) {
    ArScene ar;
    SceneObject* first = ar.AddPage("A", {.journalTracking = true}, 0);
    SceneObject* duplicate = ar.AddPage("A", {.journalTracking = true}, 0);
    SceneObject* blank = ar.AddPage("  ", {}, 0);
    SceneObject* inactive = ar.AddPage("C", {}, 0);
    // Deactivated before the scene opens, so registration passes it over and its name never enters
    // the map.
    inactive->SetActive(false);
    ar.Open("A A");
    ar.Step(2);

    EXPECT_EQ(ar.manager->imageTrackablesMap.size(), 1u);
    // The map keeps the trackable added first. The later one with the same name loses its object's
    // active state, but the entry is not replaced.
    EXPECT_EQ(ar.manager->imageTrackablesMap.Find("A"), first->GetComponent<ImageTrackable>());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(duplicate->activeSelf()) << "a second trackable with a registered name is deactivated";
    EXPECT_TRUE(blank->activeSelf()) << "a blank name is neither registered nor deactivated";
    EXPECT_FALSE(ar.manager->imageTrackablesMap.Contains("C"));
    EXPECT_EQ(ar.log.Count("Trackable add: A"), 1);
    EXPECT_EQ(ar.journal, std::vector<std::string>{"A found@0"});
}

// Pausing stops both the tracker and the camera, and resuming starts both again. The current page
// is kept throughout, so the frames after the pause are no page change and the journal still holds
// the single found.
TEST(ImageTargetManager, PausingAndResumingWhileAPageIsFoundRaisesNoEvent) {
    ArScene ar;
    ar.AddPage("A", {.journalTracking = true}, 0);
    ar.Open("A A A A A A");
    ar.Step(2);
    ar.engine.SetApplicationPause(true);
    EXPECT_FALSE(ar.tracker->isStarted());
    EXPECT_FALSE(ar.manager->isCameraRunning());
    ar.Step(3);
    ar.engine.SetApplicationPause(false);
    EXPECT_TRUE(ar.tracker->isStarted());
    EXPECT_TRUE(ar.manager->isCameraRunning());
    ar.Step(3);
    EXPECT_EQ(ar.journal, std::vector<std::string>{"A found@0"});
    EXPECT_TRUE(ar.manager->currentlyTargeted);
}

// B keeps its default storage, so its file name is joined to the streaming assets path. A is
// absolute and its path is used unchanged. C has an empty file name and loads nothing, which
// leaves two loads, in the order the pages were added and not by name.
TEST(ImageTargetManager, StartsTheTrackerAndLoadsEachPagesDataOnceInRegistrationOrder) {
    ArScene ar;
    Application::set_streamingAssetsPath("/book/packaged");
    ar.AddPage("B", {}, 0);
    SceneObject* a = ar.AddPage("A", {}, 0);
    SceneObject* noData = ar.AddPage("C", {}, 0);
    a->GetComponent<ImageTrackable>()->storageType = StorageType::Absolute;
    a->GetComponent<ImageTrackable>()->dataFileName = "/data/A.dat";
    noData->GetComponent<ImageTrackable>()->dataFileName.clear();
    ar.Open("-");

    EXPECT_TRUE(ar.tracker->isStarted());
    EXPECT_TRUE(ar.manager->isCameraRunning());
    EXPECT_EQ(Screen::vSyncCount(), 0);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_EQ(ar.tracker->loadedFiles(), (std::vector<std::string>{"/book/packaged/B.xml", "/data/A.dat"}));
    EXPECT_EQ(ar.tracker->loadCount(), 2) << "one load per file";
}

TEST(ImageTargetManager, NumbersPagesByTheirSlotAndLeavesEmptySlotsUnnumbered) {
    ArScene ar;
    SceneObject* a = ar.AddPage("A", {}, 0);
    // The empty slot still takes index 1, so C gets number 2 rather than 1.
    ar.AddEmptyPageSlot();
    SceneObject* c = ar.AddPage("C", {}, 0);
    ar.Open("-");
    EXPECT_EQ(ArScene::Control(a)->experienceNumber, 0);
    EXPECT_EQ(ArScene::Control(c)->experienceNumber, 2);
}

// Refusing the camera changes only which message is logged: storage permission is still requested
// once, and the page is found on frame 0 in both passes.
TEST(ImageTargetManager, ReportsPermissionAnswersAndCarriesOnWhenRefused) {
    for (bool refuse : {false, true}) {
        ArScene ar;
        if (refuse) Permissions::Script(Permissions::Camera, {PermissionAnswer::Denied});
        ar.AddPage("A", {.journalTracking = true}, 0);
        ar.Open("A");
        ar.Step();
        EXPECT_EQ(ar.log.Contains("We have all the permissions!"), !refuse);
        EXPECT_EQ(ar.log.Contains("Some permission(s) are not granted..."), refuse);
        EXPECT_EQ(Permissions::requestCount(Permissions::ExternalStorageWrite), 1);
        EXPECT_EQ(ar.journal, std::vector<std::string>{"A found@0"});
    }
}

TEST(ImageTargetManager, WithoutACameraBackgroundLogsAnErrorAndStillTracks) {
    ArScene ar;
    // Removed before the scene opens, so the manager starts with no background to find.
    DestroyImmediate(ar.background->sceneObject());
    ar.AddPage("A", {.journalTracking = true}, 0);
    ar.Open("A");
    ar.Step();
    EXPECT_EQ(ar.log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(ar.journal, std::vector<std::string>{"A found@0"});
}

TEST(ImageTargetManager, FirstManagerStaysTheInstanceAndDestroyingItResetsTheTracker) {
    ArScene ar;
    ar.AddPage("A", {}, 0);
    ar.Open("A A");
    // Moves the option away from Normal first, so that the later check for Normal proves a reset
    // and not just the starting value.
    ar.manager->SetMultiMode();
    // The second manager exists while the first is alive but does not take over Instance, neither
    // now nor when the first is destroyed.
    SceneObject* second = SceneObject::Create("SecondCamera");
    second->AddComponent<ImageTargetManager>();
    EXPECT_EQ(ImageTargetManager::Instance.get(), ar.manager);

    DestroyImmediate(ar.managerObject);
    EXPECT_FALSE(ImageTargetManager::Instance) << "cleared by its own manager, not handed to the second";
    EXPECT_EQ(ar.tracker->trackingOption(), TrackingOption::Normal);
    EXPECT_FALSE(ar.tracker->isStarted());
}

TEST(ImageTargetManager, ModeSettersSetTheTrackingOption) {
    ArScene ar;
    ar.Open("-");
    // Normal comes last, so its setter has to bring the option back from Multi instead of matching
    // a default.
    const std::pair<void (ImageTargetManager::*)(), int> cases[] = {
        {&ImageTargetManager::SetExtendedMode, TrackingOption::Extended},
        {&ImageTargetManager::SetMultiMode, TrackingOption::Multi},
        {&ImageTargetManager::SetNormalMode, TrackingOption::Normal}};
    for (auto [setter, option] : cases) {
        (ar.manager->*setter)();
        EXPECT_EQ(ar.tracker->trackingOption(), option);
    }
}

// B gets a lost event although it was never found, because the call goes to every trackable. The
// current page is not cleared, so the A frames that follow look like no change and raise no new
// found.
TEST(ImageTargetManager, DisableAllTrackablesLosesEveryPageButKeepsTheCurrentOne) {
    ArScene ar;
    ar.AddPage("A", {.journalTracking = true}, 0);
    ar.AddPage("B", {.journalTracking = true}, 0);
    ar.Open("A A A");
    ar.Step();
    ar.manager->DisableAllTrackables();
    EXPECT_EQ(ar.journal, (std::vector<std::string>{"A found@0", "A lost@1", "B lost@1"}));
    EXPECT_TRUE(ar.manager->currentlyTargeted);
    ar.Step(2);
    EXPECT_EQ(ar.journal.size(), 3u) << "the page still in view is not found again";
}
