// The 360 video scene: fade in, back button, the handed-over video on the sphere, and the way back
// to the book when it ends, when the back button stops it, or when it cannot be played at all.

#include <gtest/gtest.h>

#include "Video360Scene.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/addressables/Addressables.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Steps until the player plays; false if it does not within a second.
bool StepUntilPlaying(Video360Scene& s) {
    for (int f = 0; f < 60; ++f) {
        if (s.player->isPlaying() && s.player->isPrepared()) return true;
        s.vr.Step();
    }
    return false;
}

struct HandOverCase {
    const char* name;
    bool clip;  // a clip from a VR scene's frame, else the address from a page
};

void PrintTo(const HandOverCase& c, std::ostream* os) { *os << c.name; }

class HandedOver : public ::testing::TestWithParam<HandOverCase> {};

TEST_P(HandedOver, PlaysOnTheSphereAfterTheFadeInAndReturnsToTheBookWhenItEnds) {
    Video360Scene s;
    ResetVideo360Statics();
    Video360SceneManager::HandOver("360/flat");  // an older hand-over, which the last replaces
    if (GetParam().clip)
        Video360SceneManager::HandOver(AssetDatabase::Get().Load<VideoClip>("assets/video/cube360.mp4"));
    else
        Video360SceneManager::HandOver("360/cube");
    s.Build();
    s.vr.StepSeconds(0.4);
    EXPECT_FALSE(s.vr.anchor->isShowing) << "the button waits for the fade-in";
    ASSERT_TRUE(StepUntilPlaying(s));
    EXPECT_TRUE(s.vr.anchor->isShowing);
    EXPECT_EQ(s.player->clip()->originalPath(), "assets/video/cube360.mp4");
    EXPECT_EQ(s.sphere->GetComponent<MeshRenderer>()->sharedMaterial()->GetTexture("_MainTex"),
              s.player->texture());
    EXPECT_EQ(s.vr.log.ContainsSubstring("Load Video at videoPath: 360/cube"), !GetParam().clip);
    // One second of video, then the half-second fade-out and the load.
    const double back = s.SecondsUntilBook(3);
    EXPECT_GT(back, 1.3);
    EXPECT_LT(back, 1.8);
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Video360SceneManager, HandedOver,
                         ::testing::Values(HandOverCase{"AddressFromAPage", false},
                                           HandOverCase{"ClipFromAFrame", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Video360SceneManager, TheBackButtonStopsTheSoundAndThePictureAtOnceAndReturns) {
    Video360Scene s;
    ResetVideo360Statics();
    Video360SceneManager::HandOver("360/cube");
    s.Build();
    ASSERT_TRUE(StepUntilPlaying(s));
    AudioManager::Play("NeptuneAmbience");
    s.vr.anchor->reticleInteraction->Clicked();
    EXPECT_FALSE(AudioManager::IsPlaying("NeptuneAmbience"));
    EXPECT_FALSE(s.player->isPlaying());
    const double back = s.SecondsUntilBook(2);
    EXPECT_GT(back, 0.4);
    EXPECT_LT(back, 0.7);
}

struct FailureCase {
    const char* name;
    const char* address;
    const char* logged;  // a part of the error that says why
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Unplayable : public ::testing::TestWithParam<FailureCase> {};

TEST_P(Unplayable, GoesBackToTheBookInsteadOfWaiting) {
    const FailureCase& c = GetParam();
    Video360Scene s;
    ResetVideo360Statics();
    Video360SceneManager::HandOver(c.address);
    s.Build();
    const double back = s.SecondsUntilBook(3);
    EXPECT_GT(back, 0);
    EXPECT_LT(back, 1.5);
    EXPECT_TRUE(s.vr.log.ContainsSubstring(c.logged)) << c.logged;
    EXPECT_EQ(Addressables::heldAssetCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Video360SceneManager, Unplayable,
                         ::testing::Values(FailureCase{"NothingHandedOver", "",
                                                       Video360SceneManager::kNoVideoPath},
                                           FailureCase{"AddressNotInTheBook", "360/none", "\"360/none\""},
                                           FailureCase{"FileIsNoVideo", "360/broken", "not-a-video.mp4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Video360SceneManager, AClipThatIsNotTwoToOneIsNamedAndTheBackButtonStillLeaves) {
    Video360Scene s;
    ResetVideo360Statics();
    Video360SceneManager::HandOver("360/flat");
    s.Build();
    ASSERT_TRUE(StepUntilPlaying(s));
    s.vr.Step();
    EXPECT_EQ(s.vr.log.Count("360 picture \"VideoTexture assets/video/flat.mp4\" on 'Sphere' is 96x64, not "
                             "twice as wide as it is high: the sphere shows it stretched"),
              1);
    s.vr.anchor->reticleInteraction->Clicked();
    EXPECT_GT(s.SecondsUntilBook(1), 0);
}

}  // namespace
