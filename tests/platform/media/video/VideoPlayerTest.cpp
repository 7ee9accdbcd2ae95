/*
 * Steps an engine with VideoPlayers in it and checks the picture, clock, events and resources
 * after each step. The main clip has its frame number painted into each picture, so the tests read
 * what is really shown and compare it with the frame its time calls for. Play or Prepare starts
 * the decoder, the next step prepares the player, and the clock moves from the step after that,
 * which is why many step counts are one higher than the time they stand for. Counts of live
 * decoders show that stopping, destroying or releasing leaves none behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoTestSupport.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

using namespace arbook;
using namespace arbook::test;

namespace {

// The frame that should be on screen at clip time t. The small addition makes up for rounding in
// summed steps: a t a hair under 0.1 s still gives frame 3, not 2. At the end, 3.0 * 30 = 90 is
// held to the last frame, 89.
int ExpectedFrame(double t) {
    return std::min(NumberedClip::kFrames - 1, static_cast<int>(std::floor(t * NumberedClip::kRate + 1e-6)));
}

// Reads the number out of the picture itself, so it shows what is visible and not just what
// frame() claims.
int Shown(const VideoPlayer* p) {
    return ReadNumber(p->texture(), NumberedClip::kBlock, NumberedClip::kBits);
}

struct ClockCase {
    const char* name;
    double dt;
};

// GoogleTest finds this through the type's namespace and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class VideoPlayerClock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(VideoPlayerClock, EachEngineFrameShowsThePictureOfItsTime) {
    VideoBench b(GetParam().dt);
    auto* p = b.MakePlayer("numbered.mp4");
    int loops = 0;
    p->loopPointReached.Add([&](VideoPlayer*) { ++loops; });
    p->Play();
    EXPECT_TRUE(p->isPlaying()) << "playing from the call on, while it prepares";
    b.Step();  // prepared at the end of this frame; the clock runs from the next
    ASSERT_TRUE(p->isPrepared());
    // The test keeps its own clock and compares before each step, so the first check is frame 0 at
    // time 0.
    double t = 0.0;
    int frames = 0;
    // The shortest step, 1/90 s, needs about 270 steps for the three seconds; the limit only ends
    // a player that never stops.
    while (p->isPlaying() && frames < 2000) {
        ASSERT_NEAR(p->time(), t, 1e-9);
        ASSERT_EQ(p->frame(), ExpectedFrame(t)) << "at " << t << " s";
        ASSERT_EQ(Shown(p), ExpectedFrame(t)) << "at " << t << " s";
        b.Step();
        t += GetParam().dt;
        ++frames;
    }
    // The test's clock may pass the end by less than one step, while the player's own time must be
    // exactly the length.
    EXPECT_GE(t, 3.0 - 1e-9);
    EXPECT_LT(t, 3.0 + GetParam().dt);
    EXPECT_DOUBLE_EQ(p->time(), 3.0) << "a clip that does not loop stops at its end";
    EXPECT_EQ(Shown(p), NumberedClip::kFrames - 1);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(p->isPrepared());
}

// The clip has 30 frames a second. Steps of 1/24 s move 1.25 frames and show 0, 1, 2, 3, 5; steps
// of 1/90 s show each frame about three times; steps of 1/7 s move about 4.3 frames and show 0, 4,
// 8, 12, 17.
INSTANTIATE_TEST_SUITE_P(Steps, VideoPlayerClock,
                         ::testing::Values(ClockCase{"SixtyAStep", 1.0 / 60},
                                           ClockCase{"OneFrameAStep", 1.0 / 30},
                                           ClockCase{"TwentyFourAStepDropsFrames", 1.0 / 24},
                                           ClockCase{"NinetyAStepRepeatsFrames", 1.0 / 90},
                                           ClockCase{"LongStepsSkipSeveral", 1.0 / 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VideoPlayer, PrepareShowsTheFirstFrameAndTellsWhatTheClipHolds) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    int prepared = 0;
    p->prepareCompleted.Add([&](VideoPlayer* source) {
        EXPECT_EQ(source, p);
        EXPECT_TRUE(source->isPrepared());
        ++prepared;
    });
    p->Prepare();
    // Prepare only asks for the work: neither the flag nor the texture changes before the next
    // step.
    EXPECT_FALSE(p->isPrepared());
    EXPECT_EQ(p->texture(), nullptr);
    b.Step();
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(p->isPrepared());
    EXPECT_FALSE(p->isPlaying());
    // Prepared but not yet started counts as paused, though Pause was not called.
    EXPECT_TRUE(p->isPaused());
    EXPECT_EQ(p->frameCount(), 90);
    EXPECT_DOUBLE_EQ(p->length(), 3.0);
    EXPECT_DOUBLE_EQ(p->frameRate(), 30.0);
    EXPECT_EQ(p->width(), 160);
    EXPECT_EQ(p->height(), 96);
    ASSERT_NE(p->texture(), nullptr);
    EXPECT_EQ(p->texture()->width(), 160);
    b.Step(10);
    EXPECT_EQ(p->time(), 0.0) << "a prepared player waits for Play";
    EXPECT_EQ(Shown(p), 0);
    p->Prepare();
    b.Step();
    EXPECT_EQ(prepared, 1) << "preparing a prepared player does nothing";
}

TEST(VideoPlayer, ADisabledPlayerOrOneWithNothingToPlayStartsNoDecoder) {
    VideoBench b;
    auto* disabled = b.MakePlayer("numbered.mp4", "Disabled");
    disabled->set_enabled(false);
    auto* empty = b.MakePlayer("numbered.mp4", "Empty");
    empty->set_url("");
    for (VideoPlayer* p : {disabled, empty}) {
        SCOPED_TRACE(p->sceneObject()->name());
        // Cleared for each player, so the two warnings expected below, for one Prepare and one
        // Play, are its own.
        b.log.Clear();
        p->Prepare();
        p->Play();
        b.Step();
        EXPECT_FALSE(p->hasDecoder());
        EXPECT_FALSE(p->isPlaying());
        EXPECT_EQ(b.log.Messages(LogLevel::Warning).size(), 2u);
    }
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
}

TEST(VideoPlayer, SeeksShowTheFrameOfTheNewTimeAtOnce) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    int seeks = 0;
    p->seekCompleted.Add([&](VideoPlayer*) { ++seeks; });
    p->Prepare();
    b.Step();
    // Paused: the frame asked for, between key frames (one each second), after B-frames.
    for (int frame : {45, 75, 12, 89, 0, 31}) {
        SCOPED_TRACE(frame);
        // The order jumps forwards and backwards and includes the first and the last frame, so
        // decoding straight on from the previous picture would not be enough.
        p->set_frame(frame);
        b.Step();
        EXPECT_EQ(p->frame(), frame);
        EXPECT_EQ(Shown(p), frame);
    }
    // One event for each of the six seeks, counted before the later ones add to it.
    EXPECT_EQ(seeks, 6);
    // Playing: the clock goes on from the new time in the same frame.
    p->Play();
    b.Step(30);
    p->set_time(2.5);
    b.Step();
    // The step carries out the seek and then still advances the clock, so the time is one step
    // past 2.5 s.
    EXPECT_NEAR(p->time(), 2.5 + b.dt, 1e-9);
    EXPECT_EQ(Shown(p), ExpectedFrame(2.5 + b.dt));
    p->set_time(0.2);  // backwards
    b.Step(2);
    // Two steps after 0.2 s is 0.2333 s, which is frame 7.
    EXPECT_EQ(Shown(p), ExpectedFrame(0.2 + 2 * b.dt));
    EXPECT_TRUE(p->isPlaying());
    // Past the end: clamped to the length, the last frame, the end of the clip.
    int loops = 0;
    p->loopPointReached.Add([&](VideoPlayer*) { ++loops; });
    // 99 s is cut to the length of 3.0 s. As the clip does not loop, reaching its end stops the
    // player and raises the event once.
    p->set_time(99.0);
    b.Step();
    EXPECT_EQ(Shown(p), 89);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(loops, 1);
}

TEST(VideoPlayer, ALoopingClipStartsOverAndReachesItsLoopPointEachPass) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->set_isLooping(true);
    int loops = 0;
    p->loopPointReached.Add([&](VideoPlayer*) { ++loops; });
    p->Play();
    b.Step();
    double total = 0.0;
    for (int i = 0; i < 450; ++i) {  // 7.5 s: two passes and a half
        b.Step();
        total += b.dt;
        // After 180 steps the sum may fall just short of 3.0, and fmod would then give nearly 3
        // where the player has gone back to 0. The small addition carries it over; the looser
        // tolerance on the time below leaves room for it.
        const double t = std::fmod(total + 1e-9, 3.0);
        ASSERT_EQ(Shown(p), ExpectedFrame(t)) << "at " << total << " s";
        ASSERT_NEAR(p->time(), t, 1e-6);
    }
    // The ends at 3.0 s and 6.0 s; the third pass is only half done.
    EXPECT_EQ(loops, 2);
    EXPECT_TRUE(p->isPlaying());
}

TEST(VideoPlayer, PauseHoldsTheFrameAndPlayGoesOnFromIt) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->Play();
    b.Step(61);  // prepared, then one second
    p->Pause();
    EXPECT_FALSE(p->isPlaying());
    EXPECT_TRUE(p->isPaused());
    const int held = Shown(p);
    EXPECT_EQ(held, 30);
    b.Step(40);
    EXPECT_EQ(Shown(p), held);
    EXPECT_NEAR(p->time(), 1.0, 1e-9);
    p->Play();
    b.Step(15);
    // All 15 steps count, 15 / 60 = 0.25 s, because a paused player stays prepared and needs no
    // step to get ready again.
    EXPECT_NEAR(p->time(), 1.25, 1e-9);
    EXPECT_EQ(Shown(p), ExpectedFrame(1.25));
}

TEST(VideoPlayer, PlaybackSpeedScalesTheClock) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->set_playbackSpeed(2.0f);
    p->Play();
    // One step to prepare and 30 that each move the clip 2 / 60 s, so the clip is at 1.0 s after
    // half a second.
    b.Step(31);
    EXPECT_NEAR(p->time(), 1.0, 1e-9);
    EXPECT_EQ(Shown(p), 30);
    p->set_playbackSpeed(0.0f);
    b.Step(10);
    EXPECT_EQ(Shown(p), 30);
    // Speed zero holds the picture as a pause does, but the player still counts as playing.
    EXPECT_TRUE(p->isPlaying());
}

TEST(VideoPlayer, StopFreesTheDecoderAndTheTextureAndPlayStartsOver) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->Play();
    b.Step(40);
    ASSERT_GT(p->frame(), 0);
    EXPECT_EQ(VideoDecoder::liveCount(), 1);
    p->Stop();
    // Checked without a step in between: Stop must free the decoder before it returns.
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
    EXPECT_FALSE(p->hasDecoder());
    EXPECT_FALSE(p->isPrepared());
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->texture(), nullptr);
    EXPECT_EQ(p->time(), 0.0);
    // -1 stands for no picture, as frame 0 is a real one.
    EXPECT_EQ(p->frame(), -1);
    p->Play();
    b.Step();
    // The player has to prepare again, which takes this step, so it shows frame 0 and not the
    // place where it was stopped.
    EXPECT_EQ(Shown(p), 0);
}

TEST(VideoPlayer, PlayAfterTheEndStartsFromTheBeginning) {
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->set_playbackSpeed(4.0f);
    p->Play();
    // At four times the speed a step covers 1/15 s, so the end comes after about 45 steps.
    b.StepUntil([&] { return !p->isPlaying(); });
    ASSERT_EQ(Shown(p), 89);
    p->Play();
    EXPECT_TRUE(p->isPlaying());
    b.Step();
    // At its end the player is still prepared, so unlike after Stop this step already moves the
    // clock: 4 / 60 s is frame 2.
    EXPECT_EQ(Shown(p), ExpectedFrame(4 * b.dt));
}

TEST(VideoPlayer, DestroyingAPlayerWhileItDecodesEndsItsThread) {
    // The counts catch the decoder at different moments: just started and not yet prepared, just
    // prepared, and in the middle of playing.
    for (int stepsFirst : {0, 1, 5}) {
        SCOPED_TRACE(stepsFirst);
        VideoBench b;
        auto* p = b.MakePlayer("clicks.mp4");
        p->Play();
        b.Step(stepsFirst);
        EXPECT_EQ(VideoDecoder::liveCount(), 1);
        DestroyImmediate(p->sceneObject());
        // Checked before another step: destroying the object must itself end the decoder. The
        // steps that follow show that the engine runs on without the player.
        EXPECT_EQ(VideoDecoder::liveCount(), 0);
        b.Step(2);
    }
    {
        VideoBench b;
        b.MakePlayer("clicks.mp4")->Play();
        b.Step(3);
    }  // the engine goes with the player still playing
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
}

TEST(VideoPlayer, AReleasedClipEndsThePlaybackAndFreesTheDecoder) {
    VideoBench b;
    std::string error;
    auto clip = VideoClip::Open("numbered.mp4", VideoFixture("numbered.mp4"), error);
    ASSERT_NE(clip, nullptr) << error;
    auto* p = b.MakePlayer("numbered.mp4");
    // Setting a clip switches the source away from the path the player was made with. The pointer
    // does not keep the clip alive; this test is its one owner.
    p->set_clip(clip.get());  // not held by the player
    EXPECT_EQ(p->source(), VideoSource::VideoClip);
    p->Play();
    b.Step(5);
    ASSERT_TRUE(p->isPlaying());
    // Destroys the clip in the middle of playing. The player has to notice in its next step and
    // let go of the decoder.
    clip.reset();
    b.Step();
    EXPECT_FALSE(p->hasDecoder());
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(VideoDecoder::liveCount(), 0);
}

TEST(VideoPlayer, ItsBuffersStayBoundedWhateverTheClipLength) {
    VideoBench b;
    auto* p = b.MakePlayer("clicks.mp4");
    p->Prepare();
    b.Step(20);  // prepared and paused: the worker fills what it may and waits
    const VideoDecoder* d = p->decoder();
    ASSERT_NE(d, nullptr);
    EXPECT_LE(d->capacity(), 8u);
    EXPECT_LE(d->queued(), d->capacity());
    // The sound buffer may pass kRate by at most 4096. Both buffers are checked here while the
    // paused player takes nothing out, and again in each step while it plays.
    EXPECT_LE(d->audioBuffered(), static_cast<size_t>(kRate) + 4096);
    p->Play();
    for (int i = 0; i < 120; ++i) {
        b.Step();
        ASSERT_LE(d->queued(), d->capacity());
        ASSERT_LE(d->audioBuffered(), static_cast<size_t>(kRate) + 4096);
    }
}

TEST(VideoPlayer, TheSoundStaysWithThePictureForAMinute) {
    VideoBench b;
    auto* p = b.MakePlayer("clicks.mp4");
    p->Play();
    b.Step();
    // After each step, how many seconds of sound have been put out and where the clip's clock
    // stands. The pairs let a moment in the output be turned into clip time.
    struct Mark {
        double mixed, time;
    };
    std::vector<Mark> marks;
    // A minute takes about 3600 steps; the limit ends the loop if the clip does not stop.
    while (p->isPlaying() && marks.size() < 4000) {
        b.Step();
        marks.push_back({b.audio().mixedSeconds(), p->time()});
    }
    ASSERT_DOUBLE_EQ(p->time(), 60.0);
    const std::vector<float>& mix = b.audio().offlineOutput()->recorded();
    std::vector<double> onsets;  // seconds of output
    // Starts a full second before the output, so a click on the very first sample still counts as
    // an onset.
    int64_t lastLoud = -kRate;
    for (size_t i = 0; i < mix.size() / 2; ++i) {
        // The recording holds left and right in turn, so 2 * i is the left sample of moment i.
        // Anything under 0.3 counts as quiet.
        if (std::abs(mix[2 * i]) < 0.3f) continue;
        // A loud sample opens a new click only after more than a quarter second without one. The
        // swings inside one click therefore count once.
        if (static_cast<int64_t>(i) - lastLoud > kRate / 4) onsets.push_back(static_cast<double>(i) / kRate);
        lastLoud = static_cast<int64_t>(i);
    }
    ASSERT_EQ(onsets.size(), 60u);
    double worst = 0.0;
    for (size_t k = 0; k < onsets.size(); ++k) {
        // The clip time the picture was at when that sound came out.
        auto m =
            std::find_if(marks.begin(), marks.end(), [&](const Mark& x) { return x.mixed >= onsets[k]; });
        ASSERT_NE(m, marks.end());
        // The mark is the first one at or after the click, so the time since the click is taken
        // off. If the mark has 5.020 s put out and clip time 5.004 s, a click at 5.016 s lies
        // 0.004 s back, at clip time 5.000 s.
        const double clipTime = m->time - (m->mixed - onsets[k]);
        // The clip clicks on each full second from 0, so click k belongs at k seconds. The worst
        // of the sixty is kept, so a slow drift would show as well as a single slip.
        worst = std::max(worst, std::abs(clipTime - static_cast<double>(k)));
    }
    EXPECT_LT(worst, 0.002) << "seconds between a click and the picture of its second";
}

TEST(VideoPlayer, RenderModesPutThePictureWhereTheyName) {
    VideoBench b;
    auto* toTexture = b.MakePlayer("numbered.mp4", "ToTexture");
    auto target = std::make_shared<RenderTexture>(64, 32, 0);
    toTexture->renderMode = VideoRenderMode::RenderTexture;
    toTexture->targetTexture = target;
    auto* toMaterial = b.MakePlayer("numbered.mp4", "ToMaterial");
    toMaterial->renderMode = VideoRenderMode::MaterialOverride;
    auto* renderer = toMaterial->sceneObject()->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>("Unlit/Texture", "Shared");
    // Passed as a bare pointer; the test keeps the material alive and can check afterwards that it
    // was left alone.
    renderer->set_sharedMaterial(shared.get());
    toTexture->Play();
    toMaterial->Play();
    b.Step(3);
    EXPECT_TRUE(target->IsCreated());
    // In this mode the player offers the target itself as its texture, not a separate picture.
    EXPECT_EQ(toTexture->texture(), target.get());
    ASSERT_NE(renderer->sharedMaterial(), shared.get()) << "the renderer's own copy carries the picture";
    EXPECT_NE(renderer->sharedMaterial()->GetTexture("_MainTex"), nullptr);
    EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex"), toMaterial->texture());
    // The picture went into the renderer's copy, so other objects using the shared material would
    // not change.
    EXPECT_EQ(shared->GetTexture("_MainTex"), nullptr);
    toMaterial->Stop();
    // Stop frees the video's texture, so a slot still pointing at it would refer to a texture that
    // is gone.
    EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex"), nullptr)
        << "the freed picture is not left behind";
}

TEST(VideoPlayer, AStoppedVideoGivesTheMaterialBackItsOwnPicture) {
    // A screen that shows a poster until its video plays shows the poster again once it stops,
    // and again after a second play.
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4", "Screen");
    p->renderMode = VideoRenderMode::MaterialOverride;
    auto* renderer = p->sceneObject()->AddComponent<MeshRenderer>();
    auto poster = std::make_shared<Texture2D>(4, 4);
    auto shared = std::make_shared<Material>("Unlit/Texture", "Poster");
    shared->SetTexture("_MainTex", poster.get());
    renderer->set_sharedMaterial(shared.get());
    // The second round fails if the poster is remembered only once, or if the first video picture
    // is mistaken for the material's own.
    for (int play = 0; play < 2; ++play) {
        p->Play();
        b.Step(3);
        ASSERT_NE(p->texture(), nullptr);
        EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex"), p->texture()) << "play " << play;
        p->Stop();
        EXPECT_EQ(renderer->sharedMaterial()->GetTexture("_MainTex"), poster.get()) << "play " << play;
    }
    EXPECT_EQ(shared->GetTexture("_MainTex"), poster.get());
}

TEST(VideoPlayer, OnTheWallClockItFollowsRealTimeAndDropsWhatCameTooLate) {
    // The clock setting belongs to the whole service and outlives this test, so the destructor
    // puts it back even when an ASSERT ends the test early. Declared before the bench, it does so
    // once the bench is gone.
    struct WallClock {
        WallClock() { VideoService::set_clock(VideoClock::Wall); }
        ~WallClock() { VideoService::set_clock(VideoClock::Engine); }
    } wall;
    VideoBench b;
    auto* p = b.MakePlayer("numbered.mp4");
    p->Play();
    b.StepUntil([&] { return p->isPrepared(); });
    ASSERT_TRUE(p->isPrepared());
    const double before = p->time();
    const auto start = std::chrono::steady_clock::now();
    // A single step covers 300 ms of real time; a clock driven by engine steps would move by just
    // one step, about 17 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    b.Step();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(p->time() - before, elapsed, 0.05) << "the clock is the wall's, not the engine step's";
    // The picture may lag behind the clock while the decoder works, but must not run ahead of it.
    EXPECT_LE(Shown(p), ExpectedFrame(p->time()));
    // Without waiting for the decoder the picture catches up with the clock within a few
    // frames of a few milliseconds each, leaving out the pictures whose time has passed.
    std::set<int> seen;
    const int frames = b.StepUntil(
        [&] {
            seen.insert(Shown(p));
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            // Caught up means within one frame, since the clock keeps running while the picture is
            // being read.
            return std::abs(Shown(p) - ExpectedFrame(p->time())) <= 1;
        },
        250);
    EXPECT_LT(frames, 250);
    // Fewer different pictures were seen than the clock has passed, so some were left out and not
    // shown late.
    EXPECT_LT(static_cast<int>(seen.size()), ExpectedFrame(p->time()));
}

// A file that cannot be played, and the piece of the error message that has to say why.
struct BadCase {
    const char* name;
    std::string path;
    const char* because;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class VideoPlayerBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(VideoPlayerBadInput, RaisesOneErrorNamingTheFileAndStopsAloneInTheScene) {
    VideoBench b;
    auto* other = b.MakePlayer("numbered.mp4", "Other");
    other->Play();
    auto* p = b.MakePlayer(GetParam().path);
    std::vector<std::string> errors;
    p->errorReceived.Add([&](VideoPlayer* source, const std::string& message) {
        EXPECT_EQ(source, p);
        // The player has already stopped when the event is raised, so a handler can rely on its
        // state.
        EXPECT_FALSE(source->isPlaying());
        errors.push_back(message);
    });
    p->Play();
    b.Step(3);
    ASSERT_EQ(errors.size(), 1u);
    // The part after the last slash. Without a slash rfind gives npos, and adding 1 wraps to 0,
    // which keeps the whole path.
    const std::string file = GetParam().path.substr(GetParam().path.rfind('/') + 1);
    EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().because), std::string::npos) << errors[0];
    EXPECT_TRUE(b.log.Contains(errors[0]));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_FALSE(p->isPrepared());
    EXPECT_FALSE(p->hasDecoder());
    b.Step(30);
    // Still one after 30 more steps: the player neither repeats the error nor tries the file
    // again.
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(other->isPlaying());
    // The other player has had 33 steps, one of them to prepare: 32 / 60 = 0.533 s is frame 16, so
    // the failure next to it cost it no time.
    EXPECT_EQ(Shown(other), ExpectedFrame(32 * b.dt));
}

// The cases fail at different points, from a path that is missing or is a folder, through files
// without a video stream or a known codec, to one whose pictures cannot be decoded. Each needs its
// own reason in the message.
INSTANTIATE_TEST_SUITE_P(
    Files, VideoPlayerBadInput,
    ::testing::Values(BadCase{"Missing", VideoFixture("no-such-video.mp4"), "file not found"},
                      BadCase{"NotAVideo", VideoFixture("not-a-video.mp4"), "not a media file"},
                      BadCase{"SoundOnly",
                              std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/fixtures/tone.ogg",
                              "no video stream"},
                      BadCase{"CutShort", VideoFixture("truncated.mp4"), "cut short"},
                      BadCase{"UnknownCodec", VideoFixture("unknown-codec.avi"), "no decoder"},
                      BadCase{"Scrambled", VideoFixture("scrambled.mp4"), "could be decoded"},
                      BadCase{"AFolder",
                              std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/media/video/fixtures",
                              "not a regular file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
