/*
 * Checks playing catalogue items by name through the static AudioManager. Each world-based test
 * puts items in an AudioWorld, plays them, steps the engine in frames of 1/60 s and reads the
 * recorded mix back by time. Clips have a constant level, so a sample directly shows which voices
 * sounded and how loudly. IsPlaying and the mixer's sounding count are checked separately, because
 * a fading voice still sounds after its item has stopped playing.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioListener.h"
#include "platform/media/AudioManager.h"
#include "platform/media/AudioSource.h"
#include "platform/timeline/AudioCues.h"

namespace arbook {
namespace {

using test::AudioWorld;
using test::ConstantClip;
using test::kDt;
using test::MakeItem;

TEST(AudioManager, ItemIsPlayingFromPlayUntilItsClipHasPlayedOut) {
    AudioWorld w;
    w.Add(MakeItem("Narration", ConstantClip(0.5)));  // exactly 30 frames of 1/60 s
    ASSERT_TRUE(AudioManager::Play("Narration"));
    EXPECT_TRUE(AudioManager::IsPlaying("Narration"));
    // 29 frames leave one frame of the clip to go, and the thirtieth ends it. The two extra steps
    // later bring the recording to about 0.533 s, past the point read at 0.51.
    w.Step(29);
    EXPECT_TRUE(AudioManager::IsPlaying("Narration"));
    w.Step(1);
    EXPECT_FALSE(AudioManager::IsPlaying("Narration"));
    EXPECT_FLOAT_EQ(w.Left(0.49), 0.5f);
    w.Step(2);
    EXPECT_EQ(w.Left(0.51), 0.0f);
}

// The clip lasts 0.1 s, so after one second it has been repeated about ten times and still sounds
// at full level at 0.95 s.
TEST(AudioManager, LoopingItemPlaysUntilStopped) {
    AudioWorld w;
    w.Add(MakeItem("CaveMusic", ConstantClip(0.1), true));
    AudioManager::Play("CaveMusic");
    w.StepSeconds(1.0);
    EXPECT_TRUE(AudioManager::IsPlaying("CaveMusic"));
    EXPECT_FLOAT_EQ(w.Left(0.95), 0.5f);
    AudioManager::Stop("CaveMusic", 0.0f);
    EXPECT_FALSE(AudioManager::IsPlaying("CaveMusic"));
}

// The fade is linear from 0.5 s to 1.0 s: a quarter of the way, at 0.625 s, the level is 0.75, and
// halfway, at 0.75 s, it is 0.5. Once the fade ends the voice is released, so the sounding count
// returns to 0.
TEST(AudioManager, StopWithFadeOutEndsPlayingAtOnceAndSilencesOverTheFade) {
    AudioWorld w;
    w.Add(MakeItem("Space", ConstantClip(10.0, 1.0f)));
    AudioManager::Play("Space");
    w.StepSeconds(0.5);
    AudioManager::Stop("Space", 0.5f);
    EXPECT_FALSE(AudioManager::IsPlaying("Space"));
    w.StepSeconds(1.0);
    EXPECT_NEAR(w.Left(0.5), 1.0f, 0.01f);
    EXPECT_NEAR(w.Left(0.625), 0.75f, 0.01f);
    EXPECT_NEAR(w.Left(0.75), 0.5f, 0.01f);
    EXPECT_EQ(w.Left(1.01), 0.0f);
    EXPECT_EQ(w.audio.mixer().soundingCount(), 0);
}

// StopAll covers the library's items and not a source that plays its own clip. Before the stop the
// levels add to 0.25 + 0.25 + 0.125 = 0.625. Halfway through the fade, at 0.75 s, the items give
// half of 0.5 and the source is unchanged, 0.375 together. At 1.2 s the source's 0.125 is left.
TEST(AudioManager, StopAllFadesEveryItemAndLeavesAudioSourcesPlaying) {
    AudioWorld w;
    w.Add(MakeItem("CaveMusic", ConstantClip(1.0, 0.25f), true));
    w.Add(MakeItem("DripLoop", ConstantClip(1.0, 0.25f), true));
    auto clip = ConstantClip(5.0, 0.125f);
    auto* source = SceneObject::Create("Speaker")->AddComponent<AudioSource>();
    source->set_clip(clip);
    source->Play();
    AudioManager::Play("CaveMusic");
    AudioManager::Play("DripLoop");
    w.StepSeconds(0.5);
    AudioManager::StopAll(0.5f);
    EXPECT_FALSE(AudioManager::IsPlaying("CaveMusic"));
    EXPECT_FALSE(AudioManager::IsPlaying("DripLoop"));
    EXPECT_TRUE(source->isPlaying());
    w.StepSeconds(1.0);
    EXPECT_NEAR(w.Left(0.49), 0.625f, 1e-5f);
    EXPECT_NEAR(w.Left(0.75), 0.125f + 0.25f, 0.01f);
    EXPECT_NEAR(w.Left(1.2), 0.125f, 1e-5f);
}

struct DefaultFadeCase {
    float defaultFadeOut;
    bool soundingAfterTenthOfASecond;
};

class StopAllByDefault : public ::testing::TestWithParam<DefaultFadeCase> {};

// Six frames after the stop, 0.1 s, a fade of 0.25 s is still audible while a fade of zero is
// already over. Another 0.25 s outlasts both. IsPlaying is false at once in either case, so the
// sounding count is what tells them apart.
TEST_P(StopAllByDefault, StopAllWithoutAFadeUsesTheLibrarysDefault) {
    AudioWorld w;
    w.Add(MakeItem("LabAmbiance", ConstantClip(1.0), true), GetParam().defaultFadeOut);
    AudioManager::Play("LabAmbiance");
    w.Step(3);
    AudioManager::StopAll();
    EXPECT_FALSE(AudioManager::IsPlaying("LabAmbiance"));
    w.Step(6);
    EXPECT_EQ(w.audio.mixer().soundingCount() > 0, GetParam().soundingAfterTenthOfASecond);
    w.StepSeconds(0.25);
    EXPECT_EQ(w.audio.mixer().soundingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AudioManager, StopAllByDefault,
                         ::testing::Values(DefaultFadeCase{0.0f, false}, DefaultFadeCase{0.25f, true}),
                         [](const auto& info) {
                             return info.param.defaultFadeOut > 0 ? std::string("FadesOverTheDefault")
                                                                  : std::string("AtOnceWhenTheDefaultIsZero");
                         });

// The item is shared with its running voices, so a new volume reaches a voice that is already
// playing. The clip's level is 1, which makes the sample equal to the volume: 0.8 before the
// change at 0.25 s and 0.4 after it.
TEST(AudioManager, ItemVolumeSettingIsReadAndWrittenWhileItPlays) {
    AudioWorld w;
    auto item = MakeItem("Ambience", ConstantClip(2.0, 1.0f));
    item->set_volume(0.8f);
    w.Add(item);
    AudioManager::Play("Ambience");
    w.StepSeconds(0.25);
    ASSERT_TRUE(AudioManager::GetAudioItem("Ambience"));
    EXPECT_FLOAT_EQ(AudioManager::GetAudioItem("Ambience")->volume(), 0.8f);
    AudioManager::GetAudioItem("Ambience")->set_volume(0.4f);
    w.StepSeconds(0.25);
    EXPECT_NEAR(w.Left(0.2), 0.8f, 1e-5f);
    EXPECT_NEAR(w.Left(0.45), 0.4f, 1e-5f);
}

// At double speed the clip's 30 frames pass in 15, so it still plays after 14 steps and ends with
// the next.
TEST(AudioManager, PitchOfAPlayingInstanceSetsHowFastItPlays) {
    AudioWorld w;
    w.Add(MakeItem("Ding", ConstantClip(0.5)));
    AudioInstance ding = AudioManager::Play("Ding");
    ding.set_pitch(2.0f);
    EXPECT_FLOAT_EQ(ding.pitch(), 2.0f);
    w.Step(14);
    EXPECT_TRUE(ding.IsPlaying());
    w.Step(1);
    EXPECT_FALSE(ding.IsPlaying());
    EXPECT_FALSE(AudioManager::IsPlaying("Ding"));
}

TEST(AudioManager, StoppingOneInstanceLeavesTheItemsOtherInstancesPlaying) {
    AudioWorld w;
    w.Add(MakeItem("Ding", ConstantClip(1.0, 0.25f)));
    AudioInstance first = AudioManager::Play("Ding");
    AudioInstance second = AudioManager::Play("Ding");
    w.Step(3);
    first.Stop();
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_TRUE(second.IsPlaying());
    EXPECT_TRUE(AudioManager::IsPlaying("Ding"));
    w.Step(3);
    EXPECT_FLOAT_EQ(w.Left(0.04), 0.5f);
    EXPECT_FLOAT_EQ(w.Left(0.09), 0.25f);
}

// The second clip, 0.25 s long, is there to show that index 0 stays the item's original clip.
TEST(AudioManager, LookupGivesTheItemAndItsFirstSubItemsClipLength) {
    AudioWorld w;
    auto item = MakeItem("guide", ConstantClip(1.25));
    item->subItems().push_back({"second", 1.0f, 1.0f, ConstantClip(0.25)});
    w.Add(item);
    auto found = AudioManager::GetAudioItem("guide");
    ASSERT_TRUE(found);
    EXPECT_FLOAT_EQ(found->subItems()[0].clip->length(), 1.25f);
    EXPECT_EQ(AudioManager::GetAudioItem("missing"), nullptr);
}

// Both the component's enabled flag and its object's active flag count, and each is restored
// before the next is tried so that one cause is tested at a time.
TEST(AudioManager, PresenceIsWhetherAnEnabledLibraryIsInTheOpenScenes) {
    AudioWorld w;
    w.Add(MakeItem("Pop", ConstantClip(0.5)));
    EXPECT_TRUE(AudioManager::IsPresent());
    w.library->GetComponent<AudioManager>()->set_enabled(false);
    EXPECT_FALSE(AudioManager::IsPresent());
    w.library->GetComponent<AudioManager>()->set_enabled(true);
    w.library->SetActive(false);
    EXPECT_FALSE(AudioManager::IsPresent());
    w.library->SetActive(true);
    EXPECT_TRUE(AudioManager::IsPresent());
    Destroy(w.library);
    // Destroy takes effect during a step, so the library's absence is checked after one.
    w.Step();
    EXPECT_FALSE(AudioManager::IsPresent());

    LogCapture log;
    // The result of Play converts to false when nothing started. The warning blames the missing
    // manager, not the item.
    EXPECT_FALSE(AudioManager::Play("Pop"));
    EXPECT_FALSE(AudioManager::IsPlaying("Pop"));
    EXPECT_TRUE(log.Contains("Audio item \"Pop\" not played: no AudioManager in the scene"));
}

TEST(AudioManager, UnknownItemWarnsAndNothingPlays) {
    AudioWorld w;
    LogCapture log;
    EXPECT_FALSE(AudioManager::Play("Nope"));
    EXPECT_FALSE(AudioManager::IsPlaying("Nope"));
    // Stopping an unknown item must be harmless.
    AudioManager::Stop("Nope", 0.5f);
    EXPECT_TRUE(log.Contains("Audio item \"Nope\" not found"));
    w.Step();
    EXPECT_EQ(w.Left(0.001), 0.0f);
}

// The listener sits at the origin. The drip, 4 units to the left, arrives at 1/4 of its level and
// in the left channel alone. Pop is not spatial, so its distant position is ignored and it gives
// 0.5 on both sides: 0.75 left, 0.5 right.
TEST(AudioManager, SpatialItemPlaysFromAWorldPositionAndAFlatOneIgnoresIt) {
    AudioWorld w;
    auto drip = MakeItem("DripSingle", ConstantClip(1.0, 1.0f));
    drip->set_spatial(true);
    w.Add(drip);
    w.Add(MakeItem("Pop", ConstantClip(1.0, 0.5f)));
    SceneObject::Create("Camera")->AddComponent<AudioListener>();  // at the origin, right is +X

    AudioManager::Play("DripSingle", Vec3(-4, 0, 0));
    AudioManager::Play("Pop", Vec3(100, 0, 0));
    w.Step(2);
    EXPECT_NEAR(w.Left(0.02), 0.25f + 0.5f, 1e-5f);
    EXPECT_NEAR(w.Right(0.02), 0.5f, 1e-5f);
}

// From 2 units to the right the sound has half its level and stays in the right channel. Moving
// the object to 1 unit on the left brings full level on that side, so the position is followed
// while the item plays.
TEST(AudioManager, ItemAttachedToATransformFollowsItAndEndsWhenItIsDestroyed) {
    AudioWorld w;
    auto item = MakeItem("Narration", ConstantClip(5.0, 1.0f));
    item->set_spatial(true);
    w.Add(item);
    auto* speaker = SceneObject::Create("Item");
    speaker->transform()->set_position(Vec3(2, 0, 0));

    AudioManager::PlayAttachedTo("Narration", speaker->transform());
    w.Step(3);
    EXPECT_EQ(w.Left(0.04), 0.0f);
    EXPECT_NEAR(w.Right(0.04), 0.5f, 1e-5f);
    speaker->transform()->set_position(Vec3(-1, 0, 0));
    w.Step(3);
    EXPECT_NEAR(w.Left(0.09), 1.0f, 1e-5f);
    EXPECT_EQ(w.Right(0.09), 0.0f);

    // Deactivating the object ends the item at once, without a step.
    speaker->SetActive(false);
    EXPECT_FALSE(AudioManager::IsPlaying("Narration"));

    speaker->SetActive(true);
    AudioManager::PlayAttachedTo("Narration", speaker->transform());
    // A fresh instance is playing here, so the check after the step concerns destruction and not
    // the earlier deactivation.
    Destroy(speaker);
    w.Step();
    EXPECT_FALSE(AudioManager::IsPlaying("Narration"));
}

// An item made without a pick mode goes through its sub-items in order and starts over, giving
// 0.125, 0.25 and 0.125. With All they start together and add to 0.375.
TEST(AudioManager, SubItemsArePickedInSequenceOrAllTogether) {
    AudioWorld w;
    auto seq = MakeItem("Seq", ConstantClip(0.1, 0.125f));
    seq->subItems().push_back({"b", 1.0f, 1.0f, ConstantClip(0.1, 0.25f)});
    auto all = MakeItem("All", ConstantClip(0.1, 0.125f));
    all->subItems().push_back({"b", 1.0f, 1.0f, ConstantClip(0.1, 0.25f)});
    all->set_pick(AudioPickMode::All);
    w.Add(seq);
    w.Add(all);

    std::vector<float> levels;
    for (int i = 0; i < 3; ++i) {
        AudioManager::Play("Seq");
        // Taken right after Play, so the sample read 0.01 s later falls inside the new clip.
        // Stepping 0.2 s lets the 0.1 s clip finish before the next Play.
        const double at = w.now();
        w.StepSeconds(0.2);
        levels.push_back(w.Left(at + 0.01));
    }
    EXPECT_EQ(levels, (std::vector<float>{0.125f, 0.25f, 0.125f}));

    AudioManager::Play("All");
    const double at = w.now();
    w.Step(2);
    EXPECT_FLOAT_EQ(w.Left(at + 0.01), 0.375f);
}

// NextPick returns a list of indices, and a random pick uses its first entry. No world is needed
// because nothing is played. An even spread of 200 picks gives about 67 for each sub-item, so the
// limit of 30 leaves wide room for chance.
TEST(AudioManager, RandomPickNeverRepeatsTheSameSubItemTwiceRunning) {
    auto item = MakeItem("Random", ConstantClip(0.1));
    item->subItems().push_back({"b", 1.0f, 1.0f, ConstantClip(0.1)});
    item->subItems().push_back({"c", 1.0f, 1.0f, ConstantClip(0.1)});
    item->set_pick(AudioPickMode::Random);
    size_t last = item->NextPick().at(0);
    std::vector<int> seen(3);
    for (int i = 0; i < 200; ++i) {
        const size_t next = item->NextPick().at(0);
        ASSERT_NE(next, last);
        ++seen[next];
        last = next;
    }
    for (int n : seen) EXPECT_GT(n, 30);
}

// Paused frames are recorded as silence but do not advance the clip. Ten frames before the pause
// and twenty after it make up the clip's thirty. The pause runs from about 0.17 s to 1.17 s, so
// 0.5 s is silent and 1.3 s sounds again.
TEST(AudioManager, PausingTheAppSilencesTheMixAndEveryItemHoldsItsPlace) {
    AudioWorld w;
    w.Add(MakeItem("Narration", ConstantClip(0.5)));
    AudioManager::Play("Narration");
    w.Step(10);
    w.engine.SetApplicationPause(true);
    w.Step(60);
    EXPECT_TRUE(AudioManager::IsPlaying("Narration"));
    EXPECT_EQ(w.Left(0.5), 0.0f);
    w.engine.SetApplicationPause(false);
    w.Step(19);
    EXPECT_TRUE(AudioManager::IsPlaying("Narration"));
    w.Step(1);
    EXPECT_FALSE(AudioManager::IsPlaying("Narration"));
    EXPECT_FLOAT_EQ(w.Left(1.3), 0.5f);
}

// The item loops, so it could not have ended by itself. A null catalogue is accepted and cuts the
// voices at once, without a fade or another step.
TEST(AudioManager, ReplacingTheCatalogueStopsWhatTheOldOnePlayed) {
    AudioWorld w;
    w.Add(MakeItem("Space", ConstantClip(5.0), true));
    AudioManager::Play("Space");
    w.Step();
    w.audio.SetCatalogue(nullptr);
    EXPECT_EQ(w.audio.mixer().soundingCount(), 0);
    EXPECT_FALSE(AudioManager::IsPlaying("Space"));
}

}  // namespace
}  // namespace arbook

namespace arbook {
namespace {

// A timeline cue passes an item's name and an anchor object, and must reach the same library that
// AudioManager reports on.
TEST(AudioManager, TimelineAudioCuesPlayTheirItem) {
    test::AudioWorld w;
    w.Add(test::MakeItem("Pop", test::ConstantClip(0.5)));
    auto* anchor = SceneObject::Create("Planet");
    AudioCues::Play("Pop", anchor);
    EXPECT_TRUE(AudioManager::IsPlaying("Pop"));
}

}  // namespace
}  // namespace arbook
