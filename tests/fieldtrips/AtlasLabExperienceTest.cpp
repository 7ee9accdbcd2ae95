// The lab hub: frames filled from its data, a dark pause, the fade-in with the ambience, and the
// back button's way out to the book.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "fieldtrips/AtlasLabExperience.h"
#include "platform/content/AssetDatabase.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Text.h"
#include "vr/InteractiveVideoVR360.h"
#include "vr/VideoExperienceVR360.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// The hub is built switched off, with three frames below it, so a test can set the lab data first
// and then let Start bring everything to life at once.
class HubScene {
public:
    static constexpr int kFrames = 3;

    HubScene() : book({"AR_Main"}, Video360Clips()) {
        // labData is static and would otherwise carry the data of an earlier test into this one.
        AtlasLabExperience::labData.reset();
        texture = std::make_unique<Texture2D>(4, 4, TextureFormat::RGBA32, false, "thumbs");
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        hub = SceneObject::Create("Hub");
        // Must come before the components are added; on an active object they could start before
        // the frames and data are in place.
        hub->SetActive(false);
        hub->AddComponent<VideoExperienceVR360>();
        atlas = hub->AddComponent<AtlasLabExperience>();
        for (int i = 0; i < kFrames; ++i) {
            SceneObject* o = SceneObject::Create("Frame " + std::to_string(i), hub->transform());
            auto* frame = o->AddComponent<InteractiveVideoVR360>();
            frame->title = SceneObject::Create("Title", o->transform())->AddComponent<Text>();
            // A marker that Shown looks for: a frame still bearing this text was not filled.
            frame->title->set_text("as the scene has it");
            frame->uiThumbnail = SceneObject::Create("Thumbnail", o->transform())->AddComponent<Image>();
            // The order matters, as video i goes to polaroid i.
            atlas->polaroids.emplace_back(frame);
        }
    }
    void Start() { hub->SetActive(true); }

    std::shared_ptr<Sprite> Thumbnail() {
        return std::shared_ptr<Sprite>(Sprite::Create(texture.get(), Rect(0, 0, 4, 4)));
    }
    VideoData Entry(const std::string& title, bool clip = true, bool thumbnail = true) {
        VideoData d;
        if (clip) d.videoClip = AssetDatabase::Get().Load<VideoClip>("assets/video/cube360.mp4");
        if (thumbnail) d.thumbnail = Thumbnail();
        d.title = title;
        return d;
    }
    InteractiveVideoVR360* Frame(int i) { return atlas->polaroids[size_t(i)].get(); }

    // Members are destroyed in reverse order, so the texture, declared first, outlives the scene
    // whose sprites were made from it. The VR scene is likewise built before the book.
    std::unique_ptr<Texture2D> texture;
    VrScene vr;
    TargetBook book;
    SceneObject* hub = nullptr;
    AtlasLabExperience* atlas = nullptr;
};

// What a frame shows: "hidden", "kept" (as the scene had it) or its title.
std::string Shown(InteractiveVideoVR360* frame) {
    // Looks at the frame's own flag, not at its parents. A frame that is switched off but still
    // holds a title, clip or thumbnail gets a text of its own, so that a half-done clearing fails
    // the comparison.
    if (!frame->sceneObject()->activeSelf()) {
        const bool emptied = frame->title->text().empty() && !frame->videoClip &&
                             !frame->uiThumbnail->sceneObject()->activeSelf();
        return emptied ? "hidden" : "hidden, not emptied";
    }
    // Tested before the clip and thumbnail, because a kept frame has neither in this scene and
    // would otherwise be reported as badly filled.
    if (frame->title->text() == "as the scene has it") return "kept";
    const bool filled = frame->videoClip && frame->uiThumbnail->sprite;
    return filled ? frame->title->text() : frame->title->text() + " without its clip or thumbnail";
}

struct FillCase {
    const char* name;
    std::vector<const char*> entries;  // titles; "!clip" and "!thumbnail" mark entries without one
    std::vector<std::string> shown;
    const char* warning;  // a part of the warning, or empty for none
};

// GoogleTest finds this by its name and signature and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class HubFrames : public ::testing::TestWithParam<FillCase> {};

TEST_P(HubFrames, AreFilledFromTheLabData) {
    const FillCase& c = GetParam();
    HubScene s;
    auto data = std::make_shared<AtlasLabVRData>();
    data->set_name("atlas lab");
    for (const char* e : c.entries) {
        const std::string title = e;
        // The title doubles as the switch: "!clip" makes an entry without a clip, "!thumbnail" one
        // without a thumbnail, and any other title a complete one.
        data->videos.push_back(s.Entry(title, title != "!clip", title != "!thumbnail"));
    }
    // Set before Start, since the frames are filled when the hub becomes active. With labData
    // reset, this is the data the hub falls back on.
    s.atlas->debugLabVRData = data;
    s.Start();
    std::vector<std::string> shown;
    for (int i = 0; i < HubScene::kFrames; ++i) shown.push_back(Shown(s.Frame(i)));
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(AtlasLabExperience::labData, data) << "the scene's own data is kept for later";
    // An empty text is a check too: the case must then log no warning of any kind.
    if (*c.warning) {
        EXPECT_TRUE(s.vr.log.ContainsSubstring(c.warning)) << c.warning;
    } else {
        EXPECT_TRUE(s.vr.log.Messages(LogLevel::Warning).empty());
    }
}

// Videos and frames are matched by index. An incomplete entry leaves its own frame as it was and
// does not shift the others: with "!clip" first, Comet still lands in frame 1. Frames past the
// last video are hidden, and a fourth video for three frames is dropped with a warning.
INSTANTIATE_TEST_SUITE_P(
    AtlasLabExperience, HubFrames,
    ::testing::Values(
        FillCase{"NoVideos", {}, {"hidden", "hidden", "hidden"}, ""},
        FillCase{"FewerVideosThanFrames", {"Volcano", "Comet"}, {"Volcano", "Comet", "hidden"}, ""},
        FillCase{"AnEntryWithoutAThumbnail",
                 {"Volcano", "!thumbnail"},
                 {"Volcano", "kept", "hidden"},
                 "Lab data \"atlas lab\": video 1 (\"!thumbnail\") has no thumbnail: frame 'Frame 1' "
                 "keeps what the scene shows"},
        FillCase{"AnEntryWithoutAClip",
                 {"!clip", "Comet", "Moon"},
                 {"kept", "Comet", "Moon"},
                 "has no video clip"},
        FillCase{"MoreVideosThanFrames",
                 {"Volcano", "Comet", "Moon", "Sun"},
                 {"Volcano", "Comet", "Moon"},
                 "holds 4 videos for 3 frames"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtlasLabExperience, FadesInWithTheAmbienceAfterAPauseAndTheBackButtonLeaves) {
    HubScene s;
    s.Start();
    s.vr.Step();
    EXPECT_TRUE(s.vr.log.ContainsSubstring("has no lab data: its frames stay as the scene has them"));
    EXPECT_TRUE(s.vr.anchor->isShowing);
    // Stops 0.1 seconds short of the end of the pause; the 0.2 seconds further down then carry the
    // clock past it. The margin on both sides keeps the checks independent of the exact frame on
    // which the pause ends.
    s.vr.StepSeconds(AtlasLabExperience::kPauseBeforeFadeIn - 0.1);
    EXPECT_FALSE(s.vr.fade->isFading()) << "dark for the pause";
    EXPECT_FALSE(AudioManager::IsPlaying("LabAmbiance"));
    s.vr.StepSeconds(0.2);
    EXPECT_TRUE(s.vr.fade->isFading());
    EXPECT_TRUE(AudioManager::IsPlaying("LabAmbiance"));
    s.vr.StepSeconds(0.5);
    EXPECT_TRUE(s.vr.reticleVisual->activeSelf()) << "the frames are chosen by gaze";
    s.vr.anchor->reticleInteraction->Clicked();
    EXPECT_FALSE(AudioManager::IsPlaying("LabAmbiance")) << "the ambience fades out at once";
    // The scene does not change on the click itself: 0.45 seconds later the hub is still active,
    // and after another 0.2 the book is back.
    s.vr.StepSeconds(0.45);
    EXPECT_EQ(TargetBook::Active(), "VR");
    s.vr.StepSeconds(0.2);
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
    EXPECT_FALSE(AudioManager::IsPlaying("LabAmbiance"));
}

TEST(AtlasLabExperience, TheBackButtonDuringThePauseLeavesOnceTheFadeInIsOver) {
    HubScene s;
    s.Start();
    s.vr.StepSeconds(0.5);
    s.vr.anchor->reticleInteraction->Clicked();
    // During the pause the click only sets this flag; the exit follows later.
    EXPECT_TRUE(s.atlas->backBtnTriggered);
    // Half a second had already passed, so this ends about half a second after the pause, and the
    // hub must still be there.
    s.vr.StepSeconds(AtlasLabExperience::kPauseBeforeFadeIn);
    EXPECT_EQ(TargetBook::Active(), "VR") << "the exit waits for the fade-in";
    // The limit of 90 frames makes an exit that never comes a failed check instead of an endless
    // loop.
    for (int f = 0; f < 90 && TargetBook::Active() != "AR_Main"; ++f) s.vr.Step();
    EXPECT_EQ(TargetBook::Active(), "AR_Main");
}

}  // namespace
