// A video scene entered from a page: prepared in the dark, faded in, intro, video and the step
// saved; the back button leaves (and before the video starts, saves nothing); a video that cannot
// be played goes back to the book.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "experiences/RecordProgressHook.h"
#include "platform/content/AssetDatabase.h"
#include "vr/UpdateVideo.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// A VR scene and a book to return to, with UpdateVideo wired but inactive until Start(). For its
// lifetime RecordProgressHook::triggerSave only counts into saves. The book is declared after vr,
// so it is destroyed first.
class VideoRoom {
public:
    explicit VideoRoom(bool intro = true) : book({"AR_Main"}, Video360Clips()) {
        saved = RecordProgressHook::triggerSave;
        RecordProgressHook::triggerSave = [this] { ++saves; };
        vr.fade->timeBeforeFadeIn = 0.3f;
        SceneObject* screen = SceneObject::Create("Screen");
        player = screen->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::APIOnly;
        player->set_clip(AssetDatabase::Get().Load<VideoClip>("assets/video/cube360.mp4"));
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        SceneObject* o = SceneObject::Create("UpdateVideo");
        // Stays inactive until Start(), which lets a test swap the player's source before the
        // component begins.
        o->SetActive(false);
        // Without an intro, director stays null and UpdateVideo is handed that null.
        if (intro) {
            director = o->AddComponent<TimelinePlayer>();
            director->playOnAwake = false;
            // A timeline without tracks: only its half second of duration matters, as the gap
            // between the intro's start and the video's.
            director->set_asset(
                TimelineAsset::Read(nlohmann::json{{"duration", 0.5}, {"tracks", nlohmann::json::array()}},
                                    "intro.timeline.json", nullptr));
        }
        updateVideo = o->AddComponent<UpdateVideo>();
        updateVideo->video = player;
        updateVideo->director = director;
    }
    void Start() { updateVideo->sceneObject()->SetActive(true); }
    // The counting hook captures this, so it must be put back before the room is gone, or a later
    // save would call into a destroyed object.
    ~VideoRoom() { RecordProgressHook::triggerSave = saved; }

    VrScene vr;
    TargetBook book;
    VideoPlayer* player = nullptr;
    TimelinePlayer* director = nullptr;
    UpdateVideo* updateVideo = nullptr;
    int saves = 0;

private:
    std::function<void()> saved;
};

// When, in seconds from the start, each part happened (-1: never).
struct Moments {
    double fading = -1, button = -1, intro = -1, video = -1;
};

TEST(UpdateVideo, FadesInThenPlaysTheIntroAndTheVideoSavesTheStepAndStaysUntilTheBackButton) {
    VideoRoom room;
    room.Start();
    Moments m;
    for (int f = 1; f <= 60 * 3; ++f) {
        room.vr.Step();
        const double t = f / 60.0;
        // The test for a negative value keeps the first frame in which each state is seen; later
        // frames do not overwrite it.
        if (m.fading < 0 && room.vr.fade->isFading()) m.fading = t;
        if (m.button < 0 && room.vr.anchor->isShowing) m.button = t;
        if (m.intro < 0 && room.director->isPlaying()) m.intro = t;
        if (m.video < 0 && room.player->isPlaying()) m.video = t;
    }
    // The times add up: 0.3 s of wait, then a half-second fade to 0.8 s, where button and intro
    // start together, then the half-second intro to 1.3 s. The tolerance of 0.05 s is three
    // frames.
    EXPECT_NEAR(m.fading, 0.3, 0.05) << "after the scene's wait before the fade-in";
    EXPECT_NEAR(m.button, 0.8, 0.05);
    EXPECT_NEAR(m.intro, 0.8, 0.05);
    EXPECT_NEAR(m.video, 1.3, 0.05) << "once the intro has ended";
    // The three seconds stepped reach past the end of the one-second video, which starts at about
    // 1.3 s, so this also shows that the step is not saved twice.
    EXPECT_EQ(room.saves, 1);
    EXPECT_EQ(TargetBook::Active(), "VR") << "the video's end does not leave the scene";
    room.vr.anchor->reticleInteraction->Clicked();
    room.vr.StepSeconds(0.6);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
}

TEST(UpdateVideo, TheBackButtonBeforeTheVideoStartsSavesNothing) {
    VideoRoom room;
    room.Start();
    room.vr.StepSeconds(1.0);
    // At 1.0 s the intro, from 0.8 s to 1.3 s, is under way. The assertion guards that premise:
    // with the video already started, the test would check another case.
    ASSERT_TRUE(room.director->isPlaying());
    room.vr.anchor->reticleInteraction->Clicked();
    EXPECT_FALSE(room.player->isPlaying());
    // Runs on to 1.6 s, past the 1.3 s at which the video would have started, so a start that was
    // still pending would show up as a save.
    room.vr.StepSeconds(0.6);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_EQ(room.saves, 0);
}

struct BrokenVideoCase {
    const char* name;
    const char* url;  // empty: no clip at all
    const char* logged;
};

void PrintTo(const BrokenVideoCase& c, std::ostream* os) { *os << c.name; }

class BrokenVideo : public ::testing::TestWithParam<BrokenVideoCase> {};

TEST_P(BrokenVideo, GoesBackToTheBookInsteadOfStayingDark) {
    const BrokenVideoCase& c = GetParam();
    VideoRoom room(/*intro=*/false);
    // The constructor has set a playable clip, so it is removed first; a case with a url then sets
    // that as the only source, and one with an empty url leaves nothing to play.
    room.player->set_clip(nullptr);
    if (*c.url) room.player->set_url(VrFixture(c.url));
    room.Start();
    // A working scene would end its fade-in at about 0.8 s, so the return has to happen without
    // waiting for the entry to finish.
    room.vr.StepSeconds(0.7);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_TRUE(room.vr.log.ContainsSubstring(c.logged)) << c.logged;
    EXPECT_EQ(room.saves, 0);
}

INSTANTIATE_TEST_SUITE_P(UpdateVideo, BrokenVideo,
                         ::testing::Values(BrokenVideoCase{"NothingToPlay", "", "has nothing to play"},
                                           BrokenVideoCase{"FileIsNoVideo", "not-a-video.mp4",
                                                           "not-a-video.mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
