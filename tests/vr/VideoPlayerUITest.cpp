// A video on a flat picture: loaded by address, shown only while it plays, then the wired
// completion; no address, or a video that cannot be had.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "platform/content/addressables/Addressables.h"
#include "platform/ui/RawImage.h"
#include "vr/VideoPlayerUI.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// A switched-off object gets its player, picture and VideoPlayerUI before it wakes, and Step then
// records what a viewer would see frame by frame. VrScene is declared before TargetBook because
// the book opens on the current engine, which must exist by then.
struct Panel {
    explicit Panel(const std::string& address) : book({"AR_Main"}, Video360Clips()) {
        SceneObject* o = SceneObject::Create("Panel");
        o->SetActive(false);
        player = o->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::APIOnly;
        picture = o->AddComponent<RawImage>();
        ui = o->AddComponent<VideoPlayerUI>();
        ui->videoPath = address;
        // Stores the zero-based number of the step in progress, so completion in the sixth step
        // gives 5, and -1 means it has not run.
        ui->OnPlayComplete.AddListener([this] { completedAt = frames; });
        o->SetActive(true);
    }
    void Step(int n) {
        for (int i = 0; i < n; ++i, ++frames) {
            vr.Step();
            // Only frames with the picture enabled count; among these, one is enough in which it
            // carries the player's own texture.
            if (!picture->enabled()) continue;
            shownFrames++;
            showedTheVideo |= player->texture() && picture->texture.get() == player->texture();
        }
    }

    VrScene vr;
    TargetBook book;
    VideoPlayer* player = nullptr;
    RawImage* picture = nullptr;
    VideoPlayerUI* ui = nullptr;
    int frames = 0, shownFrames = 0, completedAt = -1;
    bool showedTheVideo = false;
};

TEST(VideoPlayerUI, ShowsTheVideoWhileItPlaysThenRunsTheCompletion) {
    Panel p("360/cube");
    p.Step(1);
    EXPECT_FALSE(p.picture->enabled()) << "hidden until the video is prepared";
    EXPECT_TRUE(p.vr.log.Contains("Load Video at videoPath: 360/cube"));
    // Ninety frames cover loading and preparing, the clip's sixty, and the completion after it.
    p.Step(90);
    EXPECT_TRUE(p.vr.log.Contains("Play the video damn it"));
    EXPECT_TRUE(p.showedTheVideo);
    EXPECT_NEAR(p.shownFrames, 60, 3) << "shown for the clip's one second";
    EXPECT_FALSE(p.picture->enabled());
    EXPECT_GT(p.completedAt, 0);
    EXPECT_EQ(p.vr.log.Messages(LogLevel::Info),
              (std::vector<std::string>{"Load Video at videoPath: 360/cube", "Play the video damn it",
                                        "End the video damn it", "Go to the next scene damn it"}));
    // The loaded video has to be released by the time the completion has run.
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
}

TEST(VideoPlayerUI, WithoutAnAddressItSaysSoAndNeverCompletes) {
    Panel p("");
    p.Step(60);
    EXPECT_TRUE(p.vr.log.Contains("You trash dude, ain't got no videoPath scrub!"));
    EXPECT_FALSE(p.picture->enabled());
    EXPECT_EQ(p.completedAt, -1);
}

TEST(VideoPlayerUI, AVideoThatCannotBeHadIsNamedAndTheSceneGoesOn) {
    Panel p("360/none");
    p.Step(10);
    EXPECT_TRUE(
        p.vr.log.Contains("VideoPlayerUI on 'Panel': \"360/none\" cannot be played; going on without it"));
    EXPECT_EQ(p.shownFrames, 0);
    // The completion still runs, or a scene waiting for it would hang. Above 0 means it came after
    // the first step, not while the panel was waking.
    EXPECT_GT(p.completedAt, 0);
}

}  // namespace
