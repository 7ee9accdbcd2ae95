/*
 * Checks the mixer by rendering short clips of known samples and reading levels, frame counts and
 * voice state from the result. A test starts voices with Play, which hands back an id, advances
 * the mixer with Render or Skip, then compares the stereo output with values worked out by hand.
 * Mostly the mixer runs at 1000 frames a second, so one frame is one millisecond and 0.2 s is 200
 * frames. State is read both before and after a render, because a stopped voice counts as not
 * playing at once yet goes on sounding until its fade has been rendered.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AudioTestSupport.h"
#include "platform/media/AudioMixer.h"

namespace arbook {
namespace {

constexpr int kRate = 1000;  // a slow mixer keeps frame counts readable

// Holds one non-zero level throughout, so an output sample directly shows the gain applied to it,
// and silence can only mean that no voice sounded there.
std::shared_ptr<const AudioSamples> Constant(int64_t frames, float level = 0.5f, int rate = kRate,
                                             int channels = 1) {
    auto s = std::make_shared<AudioSamples>();
    s->data.assign(static_cast<size_t>(frames * channels), level);
    s->frames = frames;
    s->channels = channels;
    s->frequency = rate;
    return s;
}

// Renders `frames` and returns the left channel.
std::vector<float> RenderLeft(AudioMixer& m, int frames) {
    // Two floats per frame, left then right, starting at zero; frame i's left sample is therefore
    // out[2 * i].
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.Render(out.data(), frames);
    std::vector<float> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[i] = out[2 * i];
    return left;
}

// Counts exact non-zero samples, so it measures a voice's length only when its clip has no zero
// samples and its gain does not reach zero before the end.
int SoundingFrames(const std::vector<float>& left) {
    int n = 0;
    for (float v : left) n += v != 0.0f;
    return n;
}

// The expected length is 1000 clip frames * kRate / clipRate / pitch. At a clip rate of 500 and
// pitch 1 that is 1000 * 1000 / 500 = 2000 mixer frames; at pitch 2 and the mixer's own rate it is
// 500.
struct PlayTimeCase {
    float pitch;
    int clipRate;
    int expectedFrames;
};

class MixerPlayTime : public ::testing::TestWithParam<PlayTimeCase> {};

TEST_P(MixerPlayTime, VoiceSoundsForItsLengthScaledByPitchAndRate) {
    const auto& c = GetParam();
    AudioMixer m(kRate);
    VoiceId v = m.Play({.samples = Constant(1000, 0.5f, c.clipRate), .pitch = c.pitch});
    // Twice the longest case of 2000 frames, so every voice has ended within this one render and
    // the checks on its id see a finished voice.
    auto left = RenderLeft(m, 4000);
    EXPECT_EQ(SoundingFrames(left), c.expectedFrames);
    EXPECT_FLOAT_EQ(left[0], 0.5f);
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_EQ(m.soundingCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(AudioMixer, MixerPlayTime,
                         ::testing::Values(PlayTimeCase{1.0f, kRate, 1000}, PlayTimeCase{2.0f, kRate, 500},
                                           PlayTimeCase{0.5f, kRate, 2000}, PlayTimeCase{1.0f, 500, 2000},
                                           PlayTimeCase{1.0f, 2000, 500}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // pitch is written as a percentage: 0.5 at rate 1000 becomes
                             // Pitch50Rate1000.
                             return "Pitch" + std::to_string(static_cast<int>(info.param.pitch * 100)) +
                                    "Rate" + std::to_string(info.param.clipRate);
                         });

TEST(AudioMixer, LoopingVoiceWrapsUntilStopped) {
    AudioMixer m(kRate);
    VoiceId v = m.Play({.samples = Constant(100), .loop = true});
    // Ten whole loops and a half. A single silent frame at a wrap would bring the count below
    // 1050.
    EXPECT_EQ(SoundingFrames(RenderLeft(m, 1050)), 1050);
    EXPECT_TRUE(m.IsPlaying(v));
    EXPECT_NEAR(m.time(v), 0.05, 1e-9);  // 1050 frames into a 100-frame loop
    m.Stop(v);
    EXPECT_FALSE(m.IsPlaying(v));
    // The stop ramps over 5 ms, which is 5 frames at this rate, so the last of these ten frames is
    // past the ramp and the voice is gone.
    EXPECT_EQ(RenderLeft(m, 10)[9], 0.0f);
    EXPECT_FALSE(m.IsSounding(v));
}

// A ramp of samples, so that a voice's position shows in what it plays next.
std::shared_ptr<const AudioSamples> Ramp(int64_t frames) {
    // Sample i is i / frames, so with 1000 frames each step of position changes the level by
    // 0.001.
    auto s = std::make_shared<AudioSamples>();
    for (int64_t i = 0; i < frames; ++i)
        s->data.push_back(static_cast<float>(i) / static_cast<float>(frames));
    s->frames = frames;
    s->frequency = kRate;
    return s;
}

// A voice at the mixer's rate plays its samples as they are, block after block and across its
// loop's end, in mono and stereo, and a volume change ramps over the next block.
TEST(AudioMixer, AVoiceAtTheMixersRatePlaysItsSamplesExactlyAcrossBlocksAndLoops) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        auto clip = std::make_shared<AudioSamples>();
        // The length is no multiple of the 100-frame block, so the loop's end falls inside a
        // block: the third block covers frames 200 to 299 and wraps at 250.
        clip->frames = 250;
        clip->channels = channels;
        clip->frequency = kRate;
        // Starting from i + 1 keeps every sample non-zero, and the negated second channel makes
        // swapped or merged channels show.
        for (int i = 0; i < 250; ++i)
            for (int c = 0; c < channels; ++c)
                clip->data.push_back((c ? -1.0f : 1.0f) * float(i + 1) / 250.0f);
        AudioMixer m(kRate);
        VoiceId v = m.Play({.samples = clip, .volume = 0.5f, .loop = true});
        std::vector<float> out(200);
        for (int block = 0; block < 10; ++block) {
            std::fill(out.begin(), out.end(), 0.0f);
            m.Render(out.data(), 100);
            for (int i = 0; i < 100; ++i) {
                const float* sample = &clip->data[size_t((block * 100 + i) % 250 * channels)];
                // Exact equality is fair here: at equal rates nothing is interpolated, and halving
                // these floats loses no precision.
                ASSERT_EQ(out[size_t(2 * i)], sample[0] * 0.5f) << "frame " << block * 100 + i;
                // For a mono clip channels - 1 is 0, so the same sample is expected on both sides;
                // for stereo it picks the second channel.
                ASSERT_EQ(out[size_t(2 * i + 1)], sample[channels - 1] * 0.5f) << "frame " << block * 100 + i;
            }
        }
        // Ten blocks of 100 frames are exactly four loops of 250, so the next block starts at clip
        // frame 0 and can be compared with data from index 0. The gain falls from 0.5 by 0.0025 a
        // frame: 0.4975 at frame 0, 0.25 at frame 99.
        m.set_volume(v, 0.25f);
        std::fill(out.begin(), out.end(), 0.0f);
        m.Render(out.data(), 100);
        for (int i = 0; i < 100; ++i)
            EXPECT_NEAR(out[size_t(2 * i)],
                        clip->data[size_t(i * channels)] * (0.5f - 0.25f * float(i + 1) / 100), 1e-6f);
    }
}

// One voice and the number of mixer frames to pass over, with an optional stop beforehand whose
// fade is then under way during the skip.
struct SkipCase {
    const char* name;
    VoiceSettings voice;
    float fadeOut;  // < 0: not stopped
    int64_t skipped;
};

// GoogleTest finds this by its name and prints the case's label in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class MixerSkip : public ::testing::TestWithParam<SkipCase> {};

// Skipping a stretch leaves every voice where mixing it would have: the next block sounds the
// same, and a voice that would have ended is gone.
TEST_P(MixerSkip, LeavesVoicesWhereMixingTheStretchWould) {
    const auto& c = GetParam();
    AudioMixer mixed(kRate), skipped(kRate);
    VoiceId a = mixed.Play(c.voice), b = skipped.Play(c.voice);
    // Ten frames are rendered first so that the fade starts on a voice already in motion, at the
    // same position in both mixers.
    if (c.fadeOut >= 0) {
        RenderLeft(mixed, 10);
        RenderLeft(skipped, 10);
        mixed.Stop(a, c.fadeOut);
        skipped.Stop(b, c.fadeOut);
    }
    RenderLeft(mixed, static_cast<int>(c.skipped));
    skipped.Skip(c.skipped);
    EXPECT_EQ(mixed.IsSounding(a), skipped.IsSounding(b));
    EXPECT_NEAR(mixed.time(a), skipped.time(b), 1e-6);
    auto expected = RenderLeft(mixed, 300), got = RenderLeft(skipped, 300);
    // On the 1000-frame ramp a tolerance of 0.02 is 20 samples of position at full gain, so a
    // voice left noticeably out of place fails.
    for (size_t i = 0; i < expected.size(); ++i) ASSERT_NEAR(got[i], expected[i], 0.02f) << "frame " << i;
}

// The lengths put each skip on a chosen side of an event. Looping passes two wraps and lands on
// frame 500; the 300-frame delay either has 100 frames left or is over with 200 played; a
// 100-frame fade ends within its 150-frame skip, while a 500-frame fade has 400 frames still to
// run.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MixerSkip,
    ::testing::Values(SkipCase{"Playing", {.samples = Ramp(1000)}, -1, 400},
                      SkipCase{"PastItsEnd", {.samples = Ramp(1000)}, -1, 1200},
                      SkipCase{"Looping", {.samples = Ramp(1000), .loop = true}, -1, 2500},
                      SkipCase{"FasterPitch", {.samples = Ramp(1000), .pitch = 2.0f}, -1, 300},
                      SkipCase{"DelayRunsDown", {.samples = Ramp(1000), .delaySeconds = 0.3}, -1, 200},
                      SkipCase{"DelayAndPlay", {.samples = Ramp(1000), .delaySeconds = 0.3}, -1, 500},
                      SkipCase{"FadeEnds", {.samples = Ramp(1000), .loop = true}, 0.1f, 150},
                      SkipCase{"FadeGoesOn", {.samples = Ramp(1000), .loop = true}, 0.5f, 100}),
    [](const auto& info) { return std::string(info.param.name); });

// At 48000 frames a second 5 ms is 240 frames. The gain is halfway down near frame 120 and reaches
// zero on the last frame of the ramp, so 239 frames are non-zero.
TEST(AudioMixer, StopAtOnceRampsOverFiveMillisecondsSoItDoesNotClick) {
    AudioMixer m(48000);
    VoiceId v = m.Play({.samples = Constant(48000, 1.0f, 48000), .loop = true});
    RenderLeft(m, 100);
    m.Stop(v);
    EXPECT_FALSE(m.IsPlaying(v));
    auto left = RenderLeft(m, 480);
    EXPECT_NEAR(left[0], 1.0f, 0.01f);
    EXPECT_NEAR(left[120], 0.5f, 0.01f);
    EXPECT_EQ(SoundingFrames(left), 239);
    // Played without naming a group, this voice is in group 0. KillGroup removes it with no render
    // in between, unlike Stop, which leaves a ramp to be mixed.
    m.Play({.samples = Constant(100, 1.0f, 48000)});
    m.KillGroup(0);
    EXPECT_EQ(m.soundingCount(), 0);
}

TEST(AudioMixer, FadeOutRampsLinearlyToSilenceAndIsNoLongerPlaying) {
    AudioMixer m(kRate);
    VoiceId v = m.Play({.samples = Constant(10000, 1.0f), .loop = true});
    RenderLeft(m, 10);
    m.Stop(v, 0.2f);  // 200 frames
    EXPECT_FALSE(m.IsPlaying(v));
    EXPECT_TRUE(m.IsSounding(v));
    auto left = RenderLeft(m, 300);
    EXPECT_NEAR(left[0], 1.0f, 0.01f);
    EXPECT_NEAR(left[50], 0.75f, 0.01f);
    EXPECT_NEAR(left[100], 0.5f, 0.01f);
    EXPECT_NEAR(left[150], 0.25f, 0.01f);
    // The 200th frame of the fade already has gain zero, which leaves 199 that sound.
    EXPECT_EQ(SoundingFrames(left), 199);
    EXPECT_FALSE(m.IsSounding(v));
}

// Both orders are tried: long then short, and short then long. Either way the 0.1 s fade must win,
// so 101 frames, one more than its 100, are enough to end both voices.
TEST(AudioMixer, ASecondStopShortensAFadeButNeverLengthensIt) {
    AudioMixer m(kRate);
    VoiceId slow = m.Play({.samples = Constant(10000), .loop = true});
    VoiceId fast = m.Play({.samples = Constant(10000), .loop = true});
    m.Stop(slow, 1.0f);
    m.Stop(fast, 0.1f);
    m.Stop(slow, 0.1f);
    m.Stop(fast, 1.0f);
    RenderLeft(m, 101);
    EXPECT_FALSE(m.IsSounding(slow));
    EXPECT_FALSE(m.IsSounding(fast));
}

TEST(AudioMixer, VoicesAddAndGainsFollowTheirSettings) {
    AudioMixer m(kRate);
    float live = 1.0f;
    m.Play({.samples = Constant(1000, 0.25f), .volume = 0.5f});
    m.Play({.samples = Constant(1000, 0.25f), .liveGain = [&] { return live; }});
    auto left = RenderLeft(m, 100);
    EXPECT_FLOAT_EQ(left[99], 0.25f * 0.5f + 0.25f);
    // The test changes the variable, not the voice: the callback is asked again for the next
    // block. The second voice's gain then ramps from 1 to 0, leaving the first voice's 0.25 * 0.5
    // = 0.125 at frame 99.
    live = 0.0f;  // read at the next block, reached by its end
    left = RenderLeft(m, 100);
    EXPECT_NEAR(left[99], 0.125f, 1e-6f);
    EXPECT_GT(left[0], 0.125f);  // ramped, not stepped
}

// A stream of `frames` frames at a constant level, then its end.
class ConstantStream final : public AudioStream {
public:
    explicit ConstantStream(int frames) : left_(frames) {}
    // Writes interleaved stereo, hence n * 2 floats, and returns frames rather than floats. A
    // result below the number asked for marks the end; once left_ is 0 each further call gives 0.
    int Read(float* out, int frames, int) override {
        const int n = std::min(frames, left_);
        for (int i = 0; i < n * 2; ++i) out[i] = 0.5f;
        left_ -= n;
        read_ += n;
        return n;
    }
    double time() const override { return read_ / double(kRate); }

private:
    int left_;
    int read_ = 0;
};

TEST(AudioMixer, AStreamVoicePlaysWhatItsStreamGivesWithItsVolumeAndEndsWithIt) {
    AudioMixer m(kRate);
    VoiceSettings s;
    s.stream = std::make_shared<ConstantStream>(150);
    s.volume = 0.5f;
    s.delaySeconds = 0.02;
    const VoiceId v = m.Play(std::move(s));
    ASSERT_NE(v, 0u);
    // The delay takes 20 of these 100 frames, so 80 are read from the stream and its time is 0.08
    // s. The remaining 150 - 80 = 70 sound in the next block.
    auto left = RenderLeft(m, 100);
    EXPECT_EQ(left[19], 0.0f) << "silent through its delay";
    EXPECT_FLOAT_EQ(left[20], 0.25f);
    EXPECT_DOUBLE_EQ(m.time(v), 0.08);
    left = RenderLeft(m, 100);
    EXPECT_EQ(SoundingFrames(left), 70);
    EXPECT_FALSE(m.IsSounding(v));
}

// A waiting voice already counts as playing. The delay of 0.15 s is 150 frames, so frame 149 is
// the last silent one and the clip still plays its full 100 frames.
TEST(AudioMixer, DelayedVoiceStartsAfterItsDelay) {
    AudioMixer m(kRate);
    VoiceId v = m.Play({.samples = Constant(100), .delaySeconds = 0.15});
    EXPECT_TRUE(m.IsPlaying(v));
    auto left = RenderLeft(m, 400);
    EXPECT_EQ(left[149], 0.0f);
    EXPECT_EQ(left[150], 0.5f);
    EXPECT_EQ(SoundingFrames(left), 100);
}

// The position is relative to the listener. The gain is minDistance / distance with the distance
// held at maxDistance: 1/2 at 2, 1/4 at 4, and 1/8 for anything beyond 8. Straight ahead both
// sides get the full gain; fully to one side the other is silent.
struct PanCase {
    const char* name;
    Vec3 position;
    float left;
    float right;
};

class MixerSpatial : public ::testing::TestWithParam<PanCase> {};

TEST_P(MixerSpatial, SpatialVoiceIsAttenuatedByDistanceAndPannedByTheListenersRight) {
    const auto& c = GetParam();
    AudioMixer m(kRate);
    m.SetListener(Vec3(10, 0, 0), Vec3(0, 0, -1));  // listener faces +X: its right is -Z
    m.Play({.samples = Constant(1000, 1.0f),
            .spatial = true,
            .position = Vec3(10, 0, 0) + c.position,
            .minDistance = 1.0f,
            .maxDistance = 8.0f});
    std::vector<float> out(200);
    m.Render(out.data(), 100);
    // Indices 198 and 199 are the left and right samples of the last of the 100 frames.
    EXPECT_NEAR(out[198], c.left, 1e-5f);
    EXPECT_NEAR(out[199], c.right, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(AudioMixer, MixerSpatial,
                         ::testing::Values(PanCase{"AheadAtMinDistance", Vec3(1, 0, 0), 1.0f, 1.0f},
                                           PanCase{"RightTwiceAsFar", Vec3(0, 0, -2), 0.0f, 0.5f},
                                           PanCase{"LeftFourTimesAsFar", Vec3(0, 0, 4), 0.25f, 0.0f},
                                           PanCase{"BeyondMaxDistanceHeld", Vec3(0, 0, 40), 0.125f, 0.0f},
                                           PanCase{"AtTheListener", Vec3(0, 0, 0), 1.0f, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioMixer, InstanceSettingsAreReadBackAndIgnoredOnceGone) {
    AudioMixer m(kRate);
    VoiceId v = m.Play({.samples = Constant(100), .pitch = 1.5f});
    EXPECT_FLOAT_EQ(m.pitch(v), 1.5f);
    m.set_pitch(v, 0.5f);
    EXPECT_FLOAT_EQ(m.pitch(v), 0.5f);
    // Once the voice is gone its id stays harmless to use: the setter does nothing and the getter
    // gives 0. Settings with neither samples nor a stream start no voice, and Play returns the id
    // 0.
    m.Kill(v);
    m.set_pitch(v, 2.0f);
    EXPECT_FLOAT_EQ(m.pitch(v), 0.0f);
    EXPECT_EQ(m.Play({}), 0u);
}

}  // namespace
}  // namespace arbook
