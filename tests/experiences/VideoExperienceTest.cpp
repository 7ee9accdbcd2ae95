/*
 * Plays real video clips and a short timeline through a page of InteractiveVideo items and checks
 * each item's state from click to idle. VideoPage first writes a temporary book whose addresses
 * lead to the clips, opens it, then builds the page switched off and starts it. A click loads the
 * clip through its address, plays it, records the step and unloads it, while outlines, reticle and
 * portals are withdrawn. ExpectIdle defines the resting state to which each ending, normal or not,
 * must return, and the held-asset and decoder counts show whether anything was left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "experiences/FakeRecordProgress.h"
#include "experiences/InteractiveVideo.h"
#include "experiences/PageScene.h"
#include "experiences/VideoExperience.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/RenderTexture.h"
#include "platform/timeline/TimelinePlayer.h"
#include "platform/ui/RawImage.h"
#include "support/BookFiles.h"
#include "tracking/ExperienceHooks.h"

using namespace arbook;
using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

// Stands in for the VR module's portal: a gaze target its page switches on and off by name.
class FakePortal : public Component {
public:
    // Starts true, so a test sees a change only if the page really called Disable.
    bool selectable = true;
    void Enable() { selectable = true; }
    void Disable() { selectable = false; }
};
// Runs at static initialisation, before any test. It registers the type under the name
// "InteractiveVR" with both methods callable by name, and the page reaches it through these
// strings; the bool only gives the call a place to stand.
const bool kFakePortalRegistered = TypeRegistry::RegisterComponent<FakePortal>("InteractiveVR", [](auto& t) {
    t.Method("Enable", &FakePortal::Enable);
    t.Method("Disable", &FakePortal::Disable);
});

std::string Fixture(const char* name) {
    return std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/video/fixtures/" + name;
}

// A page of two video items (A, B) and a timeline item (C) in a book whose addresses name the
// video fixtures. The clips play at four times their speed: 0.75 s for numbered.mp4.
struct VideoPage {
    // Declared before the scene, so the book is destroyed after the scene that reads from it.
    BookFiles book;
    PageScene s;
    VideoExperience* experience = nullptr;
    InteractiveVideo* A = nullptr;
    InteractiveVideo* B = nullptr;
    InteractiveVideo* C = nullptr;
    FakePortal* portal = nullptr;
    // Keeps the textures alive, since each panel is given only a plain pointer to its texture.
    std::vector<std::shared_ptr<RenderTexture>> targets;

    // Passing false leaves the page switched off, for a test that must set something up before the
    // items wake; it then calls Start itself.
    explicit VideoPage(bool start = true) {
        // The files and the address list are written before the book is opened below, so that
        // opening finds them complete.
        book.WriteBook(nlohmann::json::array());
        fs::create_directories(fs::path(book.root()) / "assets/video");
        for (const char* f : {"numbered.mp4", "truncated.mp4"})
            fs::copy_file(Fixture(f), fs::path(book.root()) / "assets/video" / f);
        // One address leads to a whole clip and one to a file cut short, for the failing cases.
        book.Write("addressables.json", {{"videos/numbered", "assets/video/numbered.mp4"},
                                         {"videos/broken", "assets/video/truncated.mp4"}});
        SceneManager::OpenBook(Book::Open(book.root()));
        AssetDatabase::Get().set_root(book.root());
        // Inactive, so the items, their outlines and their players are all in place when the page
        // first wakes and gathers them.
        experience = s.MakePage<VideoExperience>("Videos", /*active=*/false);
        A = AddVideo("A", "videos/numbered");
        B = AddVideo("B", "videos/numbered");
        C = AddTimeline("C");
        portal = PageScene::Child(s.page, "Portal")->AddComponent<FakePortal>();
        if (start) Start();
    }
    // Waking happens on activation; the extra frame lets start-up finish before a test clicks.
    void Start() {
        s.page->SetActive(true);
        s.Step();
    }

    InteractiveVideo* AddVideo(const std::string& name, const std::string& address) {
        SceneObject* o = PageScene::Child(s.page, name);
        SceneObject* outline = PageScene::Child(o, name + "Outline");
        auto* player = o->AddComponent<VideoPlayer>();
        // The player must wait for a click, not begin with the page.
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::RenderTexture;
        targets.push_back(std::make_shared<RenderTexture>(160, 96, 0));
        // The player draws into the same texture that the panel shows, which is how the picture
        // reaches the page.
        player->targetTexture = targets.back();
        // Shortens the tests: the 3 s clip takes 0.75 s, about 45 frames.
        player->set_playbackSpeed(4.0f);
        auto* panel = PageScene::Child(o, name + "Panel")->AddComponent<RawImage>();
        panel->texture = targets.back().get();
        auto* item = o->AddComponent<InteractiveVideo>();
        item->videoImage = panel;
        item->videoAddress = address;
        item->outline = outline;
        // Counts the recorded steps, which is how a test tells a finished video from an
        // interrupted one.
        o->AddComponent<FakeRecordProgress>();
        return item;
    }
    // Has neither a video player nor an address, and the item's director is not set here: the item
    // must find the one on its own object.
    InteractiveVideo* AddTimeline(const std::string& name) {
        SceneObject* o = PageScene::Child(s.page, name);
        SceneObject* outline = PageScene::Child(o, name + "Outline");
        auto* director = o->AddComponent<TimelinePlayer>();
        director->playOnAwake = false;
        director->asset = TimelineAsset::Read(nlohmann::json::parse(R"({"duration": 0.5, "tracks": []})"),
                                              "c.timeline.json", nullptr);
        auto* item = o->AddComponent<InteractiveVideo>();
        item->outline = outline;
        o->AddComponent<FakeRecordProgress>();
        return item;
    }

    // Null for a timeline item.
    static VideoPlayer* Player(InteractiveVideo* i) { return i->videoPlayer.get(); }
    static int Recorded(InteractiveVideo* i) {
        return i->sceneObject()->GetComponent<FakeRecordProgress>()->calls;
    }
    // True only when all three are shown. It is not the opposite of OutlinesHidden: with one
    // outline out of step both are false, so a half-switched page fails either check.
    bool OutlinesShown() const {
        return A->outline->activeSelf() && B->outline->activeSelf() && C->outline->activeSelf();
    }
    bool OutlinesHidden() const {
        return !A->outline->activeSelf() && !B->outline->activeSelf() && !C->outline->activeSelf();
    }
};

// The player's part is skipped for a timeline item, which has none. For a video item the clip, the
// decoder and the render texture must all be gone, not merely paused.
void ExpectIdle(InteractiveVideo* item) {
    // Adds the item's name to any failure below, since several tests check more than one item.
    SCOPED_TRACE(item->sceneObject()->name());
    EXPECT_FALSE(item->videoPlaying());
    EXPECT_FALSE(item->IsTriggered());
    EXPECT_FALSE(item->handle.IsValid());
    if (VideoPlayer* p = item->videoPlayer.get()) {
        EXPECT_FALSE(p->isPlaying());
        EXPECT_FALSE(p->hasDecoder());
        EXPECT_EQ(p->clip(), nullptr);
        EXPECT_FALSE(p->targetTexture->IsCreated()) << "the render texture is released";
        // Fully transparent, so the panel does not show a stale or empty texture.
        EXPECT_EQ(item->videoImage->color(), Color(0, 0, 0, 0));
    }
}

TEST(VideoExperience, ItsItemsAreGatheredAndStartIdle) {
    VideoPage p;
    ASSERT_EQ(p.experience->videoArray.size(), 3u);
    for (auto* i : {p.A, p.B, p.C}) {
        EXPECT_EQ(i->videoExperience.get(), p.experience);
        ExpectIdle(i);
    }
    // The kind of item follows from its components: A has a video player, C only a timeline, which
    // it found by itself.
    EXPECT_TRUE(p.A->video);
    EXPECT_FALSE(p.C->video);
    EXPECT_NE(p.C->director.get(), nullptr);
    EXPECT_TRUE(p.OutlinesShown());
}

TEST(VideoExperience, AClickLoadsTheClipPlaysItOnceRecordsTheStepAndReturnsToIdle) {
    VideoPage p;
    // Drops what start-up logged, so the loading message can only come from the click.
    p.s.log.Clear();
    p.A->Clicked();
    EXPECT_TRUE(p.s.log.Contains("Loading: videos/numbered"));
    // Playing is reported from the click on, before the clip has loaded, so the page is already
    // closed to other choices.
    EXPECT_TRUE(p.A->videoPlaying());
    EXPECT_TRUE(p.A->IsTriggered());
    EXPECT_EQ(p.A->videoImage->color(), Color(1, 1, 1, 1));
    EXPECT_TRUE(p.OutlinesHidden());
    EXPECT_FALSE(p.s.ReticleShown());
    // A few frames let the loading finish; only then is there a clip to look at.
    p.s.Step(3);
    ASSERT_NE(VideoPage::Player(p.A)->clip(), nullptr);
    EXPECT_TRUE(VideoPage::Player(p.A)->isPlaying());
    EXPECT_TRUE(VideoPage::Player(p.A)->targetTexture->IsCreated())
        << "the picture is drawn into the panel's texture";
    // Exactly one asset is held while the clip plays; it must be back to 0 at the end, or each
    // viewing would keep another clip loaded.
    EXPECT_EQ(Addressables::heldAssetCount(), 1);
    const int frames = p.s.StepUntil([&] { return !p.A->videoPlaying(); });
    // 3 s / 4 = 0.75 s, which is 45 frames at 60 a second; the margin leaves room for loading and
    // the last frame.
    EXPECT_NEAR(frames, 45, 3) << "3 s at four times the speed";
    EXPECT_EQ(VideoPage::Recorded(p.A), 1);
    ExpectIdle(p.A);
    EXPECT_TRUE(p.OutlinesShown());
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
}

TEST(VideoExperience, OnlyOneItemPlaysAtATime) {
    VideoPage p;
    p.A->Clicked();
    p.s.Step(5);
    // A copy of the handle: had the second click loaded the clip again, the item's handle would no
    // longer equal it.
    const AsyncOperationHandle first = p.A->handle;
    p.A->Clicked();  // the playing item again: nothing happens
    p.s.Step();
    EXPECT_TRUE(p.A->videoPlaying());
    EXPECT_TRUE(p.A->handle == first);
    p.B->Clicked();  // another: the first stops and is unloaded before the second loads
    // Checked with no frame in between, so A is stopped and unloaded within B's click.
    ExpectIdle(p.A);
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    EXPECT_TRUE(p.B->videoPlaying());
    p.s.StepUntil([&] { return !p.B->videoPlaying(); });
    // A was cut off, so its step does not count as done.
    EXPECT_EQ(VideoPage::Recorded(p.A), 0);
    EXPECT_EQ(VideoPage::Recorded(p.B), 1);
}

struct TurnOffCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; they work on the page
    // passed in.
    void (*act)(VideoPage&);
};

void PrintTo(const TurnOffCase& c, std::ostream* os) { *os << c.name; }

class VideoExperienceTurnOff : public ::testing::TestWithParam<TurnOffCase> {};

// Whichever way the page is switched off, the item must be idle as soon as the call returns.
TEST_P(VideoExperienceTurnOff, StopsThePlayingVideoUnloadsItAndShowsTheOutlines) {
    VideoPage p;
    p.A->Clicked();
    // Ten frames of about 45, so the clip is loaded and still far from its end.
    p.s.Step(10);
    ASSERT_TRUE(VideoPage::Player(p.A)->isPlaying());
    GetParam().act(p);
    ExpectIdle(p.A);
    EXPECT_TRUE(p.OutlinesShown());
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
    // Longer than the rest of the clip would have taken: no completion arrives late to record a
    // step.
    p.s.Step(60);
    EXPECT_EQ(VideoPage::Recorded(p.A), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, VideoExperienceTurnOff,
    ::testing::Values(TurnOffCase{"Reset", [](VideoPage& p) { p.experience->ResetExperienceBehavior(); }},
                      TurnOffCase{"TargetLost",
                                  [](VideoPage& p) {
                                      p.experience->TargetLostBehavior();
                                      // Losing the target also hides the items, which this case
                                      // checks on top of the common ones.
                                      EXPECT_FALSE(p.A->sceneObject()->activeSelf());
                                  }},
                      TurnOffCase{"ExperienceOff",
                                  [](VideoPage& p) {
                                      p.experience->TurnOffExperienceBehavior();
                                      EXPECT_FALSE(p.A->sceneObject()->activeSelf());
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same click path without a clip: the timeline's end takes the place of the video's.
TEST(VideoExperience, ATimelineItemPlaysItsTimelineAndRecordsTheStepWhenItStops) {
    VideoPage p;
    p.C->Clicked();
    EXPECT_TRUE(p.C->director->isPlaying());
    EXPECT_TRUE(p.OutlinesHidden());
    const int frames = p.s.StepUntil([&] { return !p.C->videoPlaying(); });
    // Half a second is 30 frames.
    EXPECT_NEAR(frames, 30, 2);
    EXPECT_EQ(VideoPage::Recorded(p.C), 1);
    EXPECT_FALSE(p.C->director->isPlaying());
    EXPECT_TRUE(p.OutlinesShown());
}

TEST(VideoExperience, ThePortalsCannotBeChosenWhileAVideoPlays) {
    VideoPage p;
    FakePortal* hidden = PageScene::Child(p.s.page, "HiddenPortal")->AddComponent<FakePortal>();
    // Inactive before the click, so it must keep its initial state.
    hidden->sceneObject()->SetActive(false);
    p.A->Clicked();
    // Switched within the click, so a portal cannot be chosen while the clip is still loading.
    EXPECT_FALSE(p.portal->selectable);
    EXPECT_TRUE(hidden->selectable) << "only active portals are switched";
    p.s.StepUntil([&] { return !p.A->videoPlaying(); });
    EXPECT_TRUE(p.portal->selectable);
}

// The first round expects the foreign routine to be killed when the items wake, the second expects
// it to survive.
TEST(VideoExperience, CreatingAnItemKillsTheSchedulersRoutinesUnlessAStereoTransitionIsUnderWay) {
    for (bool transitioning : {false, true}) {
        SCOPED_TRACE(transitioning);
        VideoPage p(/*start=*/false);
        const bool flag = transitioning;
        // The hook holds a pointer to a local, so it must be set before Start wakes the items and
        // cleared before the round ends, or it would point at a dead variable.
        ExperienceHooks::transitioning = &flag;
        // Waits ten seconds, far longer than the single frame Start steps, so if it has stopped it
        // was killed and did not finish.
        const RoutineHandle other = p.s.scheduler().Run([]() -> Routine { co_await Seconds{10}; }());
        p.Start();
        EXPECT_EQ(p.s.scheduler().IsRunning(other), transitioning);
        ExperienceHooks::transitioning = nullptr;
    }
}

struct BadClipCase {
    const char* name;
    const char* address;
    // The address when nothing is found under it, but the file's name when the file is found and
    // cannot be played.
    const char* named;  // in the error
};

void PrintTo(const BadClipCase& c, std::ostream* os) { *os << c.name; }

class VideoExperienceBadClip : public ::testing::TestWithParam<BadClipCase> {};

TEST_P(VideoExperienceBadClip, IsReportedByThePlayerAndTheItemGoesBackToIdle) {
    VideoPage p;
    // Changed after the page has started: the address is read at the click.
    p.A->videoAddress = GetParam().address;
    std::vector<std::string> errors;
    // Collects the player's own error events, so the test sees how often an error was raised as
    // well as its text.
    VideoPage::Player(p.A)->errorReceived.Add(
        [&](VideoPlayer*, const std::string& m) { errors.push_back(m); });
    p.A->Clicked();
    p.s.Step(3);
    // Asserted because the first message is read next; exactly one means that the failure is not
    // reported twice.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(GetParam().named), std::string::npos) << errors[0];
    ExpectIdle(p.A);
    EXPECT_TRUE(p.OutlinesShown());
    EXPECT_TRUE(p.s.ReticleShown());
    EXPECT_EQ(VideoPage::Recorded(p.A), 0) << "a video that did not play is no step done";
    // A failed clip must leave the page usable, with nothing still marked as playing that would
    // block B.
    p.B->Clicked();  // the rest of the page goes on
    p.s.StepUntil([&] { return !p.B->videoPlaying(); });
    EXPECT_EQ(VideoPage::Recorded(p.B), 1);
}

// Both failures go through the same checks, since the visitor should see the same result: the item
// idle and the outlines back.
INSTANTIATE_TEST_SUITE_P(Clips, VideoExperienceBadClip,
                         ::testing::Values(BadClipCase{"UnknownAddress", "videos/none", "videos/none"},
                                           BadClipCase{"CutShortFile", "videos/broken", "truncated.mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
