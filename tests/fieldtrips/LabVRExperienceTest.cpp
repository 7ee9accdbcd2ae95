// The lab video scene: the experiment chosen on the page (or the scene's own) loaded and prepared
// in the dark, a pause, the fade-in, video and timeline together, and the move on when the video
// ends; an experiment that cannot be shown goes back to the book.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "fieldtrips/LabVRExperience.h"
#include "platform/content/AssetDatabase.h"
#include "vr/InteractiveVRLab.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The timeline has no tracks, so its duration is all it brings. The default 0.8 s ends before the
// one-second video does, which lets the timing check in LabNext tell a move made at the video's
// end from one made at the timeline's.
std::shared_ptr<LabVRData> Experiment(const std::string& address, float timelineSeconds = 0.8f) {
    auto data = std::make_shared<LabVRData>();
    data->set_name("Acids and bases");
    data->videoPath = address;
    data->screen = TimelineAsset::Read(
        nlohmann::json{{"duration", timelineSeconds}, {"tracks", nlohmann::json::array()}},
        "screen.timeline.json", nullptr);
    return data;
}

// Builds the lab switched off, so that a test can choose the experiment, the next scene or the
// lab's own data before it calls Start. The raw pointers below are not owned here: they point into
// the scene and are of use only while the lab's scene is open.
class LabScene {
public:
    // With `warnOnReturn` the way back to the book shows the headset warning, as in mixed mode.
    explicit LabScene(bool warnOnReturn = false)
        : vr(DisplayMode::Mono, VrSceneOptions{.playInEditor = warnOnReturn}),
          book({"AR_Main", "NextLab"}, Video360Clips(), {{"labs/next", "scenes/NextLab.scene.json"}}) {
        // labVRData is static and outlives each scene: an experiment left by an earlier test would
        // count as the chosen one here.
        LabVRExperience::labVRData.reset();
        SceneObject* screen = SceneObject::Create("Screen");
        player = screen->AddComponent<VideoPlayer>();
        // Neither the player nor the director may start by itself, or the times measured would say
        // nothing about the lab's own order.
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::APIOnly;
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        o = SceneObject::Create("Lab");
        // Switched off before the components are added, so that the lab does not run while its
        // player and director are still unset.
        o->SetActive(false);
        director = o->AddComponent<TimelinePlayer>();
        director->playOnAwake = false;
        lab = o->AddComponent<LabVRExperience>();
        lab->videoPlayer = player;
        lab->director = director;
    }
    void Start() { o->SetActive(true); }

    VrScene vr;
    TargetBook book;
    SceneObject* o = nullptr;
    VideoPlayer* player = nullptr;
    TimelinePlayer* director = nullptr;
    LabVRExperience* lab = nullptr;
};

// nextScene is what the lab is given, opened the scene name the book then reports: the address
// "labs/next" opens "NextLab", while "AR_Main" is already a name. backToMono decides whether the
// warning, its extra seconds and the by-name load are expected.
struct NextCase {
    const char* name;
    const char* nextScene;
    const char* opened;
    bool backToMono;
};

void PrintTo(const NextCase& c, std::ostream* os) { *os << c.name; }

class LabNext : public ::testing::TestWithParam<NextCase> {};

TEST_P(LabNext, PlaysVideoAndTimelineAfterADarkPauseThenMovesOn) {
    const NextCase& c = GetParam();
    // The warning is enabled in both cases, so its absence on the way to another lab comes from
    // the destination and not from the setting.
    LabScene s(/*warnOnReturn=*/true);
    LabVRExperience::labVRData = Experiment("360/cube");
    s.lab->nextScene = c.nextScene;
    s.Start();
    EXPECT_TRUE(s.vr.log.Contains("Loading: 360/cube"));
    // Each holds the time its event was first seen, with -1 for not yet; frames count from 1, so a
    // time that was seen is above 0.
    double prepared = -1, fading = -1, playing = -1, timeline = -1, opened = -1;
    bool warned = false;
    for (int f = 1; f <= 60 * 10 && opened < 0; ++f) {
        s.vr.Step();
        const double t = f / 60.0;
        // Looked at first, so that the loop ends before it reads the player and director of a
        // scene that has been left.
        if (TargetBook::Active() == c.opened) {
            opened = t;
            break;
        }
        if (prepared < 0 && s.player->isPrepared()) prepared = t;
        if (fading < 0 && s.vr.fade->isFading()) fading = t;
        if (playing < 0 && s.player->isPlaying()) playing = t;
        if (timeline < 0 && s.director->isPlaying()) timeline = t;
        warned |= s.vr.warning->activeSelf();
    }
    ASSERT_GT(prepared, 0);
    EXPECT_NEAR(fading - prepared, LabVRExperience::kPauseBeforeFadeIn, 0.05)
        << "a dark pause, then the fade-in";
    EXPECT_NEAR(playing - fading, 0.5, 0.05) << "video once faded in";
    // Exact equality holds for doubles here because both are the same f / 60.0 when the two are
    // first seen playing in the same frame.
    EXPECT_EQ(timeline, playing) << "the timeline with it";
    // The one-second video, the fade-out, the headset warning on the way back to the book, the load.
    EXPECT_NEAR(opened - playing, 1.5 + (c.backToMono ? StereoVRHelper::kWarningSeconds : 0), 0.1);
    EXPECT_EQ(warned, c.backToMono);
    EXPECT_EQ(s.vr.log.ContainsSubstring("Loading scene: "), !c.backToMono) << "by address, or by name";
}

INSTANTIATE_TEST_SUITE_P(LabVRExperience, LabNext,
                         ::testing::Values(NextCase{"BackToTheBook", "AR_Main", "AR_Main", true},
                                           NextCase{"OnToAnotherLabByAddress", "labs/next", "NextLab",
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LabVRExperience, WithoutAChosenExperimentItPlaysItsOwnAndKeepsIt) {
    LabScene s;
    auto own = Experiment("360/cube");
    s.lab->debugLabVRData = own;
    s.Start();
    // The same object, not an equal one: the lab's own experiment ends up in the static as if it
    // had been chosen.
    EXPECT_EQ(LabVRExperience::labVRData, own);
    // This moment has to fall inside the video: after the preparation, the pause and the fade-in,
    // and before its one second is over.
    s.vr.StepSeconds(1.8);
    EXPECT_TRUE(s.player->isPlaying());
    EXPECT_EQ(s.player->clip()->originalPath(), "assets/video/cube360.mp4");
}

TEST(LabVRExperience, TheLabPortalHandsOverOnlyLabData) {
    LogCapture log;
    Log::SetStderr(false);
    LabVRExperience::labVRData.reset();
    auto chosen = Experiment("360/cube");
    InteractiveVRLab::handToLab(chosen);
    EXPECT_EQ(LabVRExperience::labVRData, chosen);
    // Handed over second on purpose: the refusal must leave the earlier choice in place, not clear
    // it.
    InteractiveVRLab::handToLab(std::make_shared<Object>("a model"));
    EXPECT_EQ(LabVRExperience::labVRData, chosen);
    EXPECT_TRUE(
        log.Contains("The lab portal's data \"a model\" is not a LabVRData: the lab keeps its experiment"));
    Log::SetStderr(true);
}

TEST(LabVRExperience, ANextSceneThatCannotBeLoadedGoesBackToTheBook) {
    LabScene s;
    LabVRExperience::labVRData = Experiment("360/cube");
    s.lab->nextScene = "labs/nowhere";
    s.Start();
    // Stops at the frame the book opens, or after 300 frames (5 s), in which case the check below
    // fails.
    for (int f = 0; f < 60 * 5 && TargetBook::Active() != "AR_Main"; ++f) s.vr.Step();
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_TRUE(
        s.vr.log.Contains("The lab's next scene \"labs/nowhere\" cannot be loaded: going back to the book"));
}

struct BadLabCase {
    const char* name;
    const char*
        asset;  // the lab data asset's JSON, written to assets/lab/experiment.asset.json; none if empty
    const char* logged;
};

void PrintTo(const BadLabCase& c, std::ostream* os) { *os << c.name; }

class BadLab : public ::testing::TestWithParam<BadLabCase> {};

TEST_P(BadLab, SaysWhyAndGoesBackToTheBook) {
    const BadLabCase& c = GetParam();
    LabScene s;
    // Without an asset the lab has neither source: LabScene cleared the chosen experiment and
    // nothing sets its own.
    if (*c.asset) {
        // The stream is a temporary, destroyed at the end of this statement; that flushes and
        // closes the file before Load reads it.
        std::ofstream(s.book.root() + "/experiment.asset.json") << c.asset;
        s.lab->debugLabVRData = AssetDatabase::Get().Load<LabVRData>("experiment.asset.json");
    }
    s.Start();
    for (int f = 0; f < 60 * 2 && TargetBook::Active() != "AR_Main"; ++f) s.vr.Step();
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_TRUE(s.vr.log.ContainsSubstring(c.logged)) << c.logged;
    // Common to all the cases, whereas c.logged is the cause that differs.
    EXPECT_TRUE(s.vr.log.ContainsSubstring("has nothing to show"));
}

INSTANTIATE_TEST_SUITE_P(
    LabVRExperience, BadLab,
    ::testing::Values(
        BadLabCase{"NoExperimentAtAll", "", "no experiment was chosen and it has none of its own"},
        BadLabCase{"AnAddressNotInTheBook",
                   R"({"type": "LabVRData", "fields": {"videoPath": "labs/missing"}})", "\"labs/missing\""},
        BadLabCase{"AFileThatIsNoVideo", R"({"type": "LabVRData", "fields": {"videoPath": "360/broken"}})",
                   "not-a-video.mp4"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
