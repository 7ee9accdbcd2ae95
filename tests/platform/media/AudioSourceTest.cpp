/*
 * Exercises AudioSource by stepping an engine at 60 frames a second and reading its playing state,
 * its time and the recorded offline mix. SourceWorld supplies an object with one source and a clip
 * of 0.25 s at level 0.5, which lasts 15 steps. Sound exists in the recording only for time
 * already stepped, so levels are read after the steps.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"
#include "platform/media/AudioSource.h"

namespace arbook {
namespace {

using test::AudioWorld;
using test::ConstantClip;

struct SourceWorld : AudioWorld {
    std::shared_ptr<AudioClip> clip = ConstantClip(0.25, 0.5f);
    SceneObject* object = SceneObject::Create("Rocket");
    AudioSource* source = nullptr;

    explicit SourceWorld(bool playOnAwake = false) {
        // The object is inactive while the source is set up, because activating it is what
        // triggers play on awake; the clip and the flag must be in place by then.
        object->SetActive(false);
        source = object->AddComponent<AudioSource>();
        source->set_playOnAwake(playOnAwake);
        source->set_clip(clip);
        object->SetActive(true);
    }
};

TEST(AudioSource, PlaysItsClipUntilTheEndOrUntilStopped) {
    SourceWorld w;
    EXPECT_FALSE(w.source->isPlaying());
    w.source->Play();
    EXPECT_TRUE(w.source->isPlaying());
    // 14 of the clip's 15 steps, so the next one ends it.
    w.Step(14);
    EXPECT_TRUE(w.source->isPlaying());
    w.Step(1);
    EXPECT_FALSE(w.source->isPlaying());

    w.source->Play();
    w.Step(3);
    w.source->Stop();
    EXPECT_FALSE(w.source->isPlaying());
    w.Step(3);
    EXPECT_EQ(w.Left(w.now() - 0.01), 0.0f);
}

TEST(AudioSource, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    SourceWorld w(true);
    EXPECT_TRUE(w.source->isPlaying());
    w.source->set_enabled(false);
    EXPECT_FALSE(w.source->isPlaying());

    LogCapture log;
    w.source->Play();
    EXPECT_FALSE(w.source->isPlaying());
    EXPECT_TRUE(log.Contains("Can not play a disabled audio source"));
}

TEST(AudioSource, PlayDelayedWaitsOnTheEngineClock) {
    SourceWorld w;
    w.source->PlayDelayed(0.15f);
    EXPECT_TRUE(w.source->isPlaying());
    // With the delay the clip covers 0.15 s to 0.40 s; the probes sit 10 ms either side of both
    // edges.
    w.StepSeconds(0.5);
    EXPECT_EQ(w.Left(0.14), 0.0f);
    EXPECT_FLOAT_EQ(w.Left(0.16), 0.5f);
    EXPECT_FLOAT_EQ(w.Left(0.39), 0.5f);
    EXPECT_EQ(w.Left(0.41), 0.0f);
    EXPECT_FALSE(w.source->isPlaying());
}

TEST(AudioSource, TimeSetBeforePlayIsWhereItStartsAndThenFollowsThePlay) {
    SourceWorld w;
    w.source->set_time(0.2f);
    EXPECT_FLOAT_EQ(w.source->time(), 0.2f);
    w.source->Play();
    w.Step(2);
    EXPECT_NEAR(w.source->time(), 0.2f + 2 * test::kDt, 1e-4f);
    // Only 3 steps were left from 0.2 s, so these 4 in all pass the end, and the time goes back to
    // 0.
    w.Step(2);
    EXPECT_FALSE(w.source->isPlaying());  // 0.05 s were left
    EXPECT_FLOAT_EQ(w.source->time(), 0.0f);
}

TEST(AudioSource, VolumeAndLoopApplyWhilePlaying) {
    SourceWorld w;
    w.source->set_loop(true);
    w.source->set_volume(0.5f);
    w.source->Play();
    w.StepSeconds(1.0);
    EXPECT_TRUE(w.source->isPlaying());
    EXPECT_FLOAT_EQ(w.Left(0.9), 0.25f);
    // Clearing the loop lets the current pass finish, at most 0.25 s, so 0.3 s is enough.
    w.source->set_loop(false);
    w.StepSeconds(0.3);
    EXPECT_FALSE(w.source->isPlaying());
}

TEST(AudioSource, OneShotsLayerOverTheClipAndStopEndsThemToo) {
    SourceWorld w;
    auto shot = ConstantClip(1.0, 0.25f);
    w.source->Play();
    w.source->PlayOneShot(shot, 0.5f);
    w.Step(2);
    // The shot's own 0.5 volume scales its 0.25 level to 0.125, added to the clip's 0.5.
    EXPECT_FLOAT_EQ(w.Left(0.02), 0.5f + 0.125f);
    w.source->Stop();
    EXPECT_FALSE(w.source->isPlaying());
}

}  // namespace
}  // namespace arbook
