/*
 * Encodes frames of a known picture with VideoEncoder and decodes the file again to check codec,
 * size, frame count, orientation and sound. An encoder is built for a path, size and frame rate,
 * takes pictures through Write and sound through WriteAudio, and is completed by Finish or by its
 * destructor. The encoders therefore sit in inner scopes that end before the file is read. The
 * last test checks that errors begin with the path of the output.
 */
#include "platform/media/record/VideoEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "RecordFixtures.h"
#include "platform/media/record/RecordError.h"

namespace arbook {
namespace {

using test::DecodeVideo;
using arbook::testing::ScratchDir;
using test::SplitFrame;

// One codec under test. The label becomes part of the test's name, name is what the encoder calls
// the codec, and decoder is what reading the file back reports.
struct CodecCase {
    const char* label;
    VideoCodec codec;
    const char* name;
    const char* decoder;
};

class VideoEncoderCodecs : public ::testing::TestWithParam<CodecCase> {};

TEST_P(VideoEncoderCodecs, EveryFrameIsInTheFileTheRightWayUp) {
    ScratchDir dir;
    const std::string path = dir.File("run.mp4");
    SplitFrame frame(64, 48);
    {
        VideoEncoder enc(path, 64, 48, 30, GetParam().codec);
        EXPECT_EQ(enc.codecName(), GetParam().name);
        for (int i = 0; i < 12; ++i) enc.Write(frame.view());
        enc.Finish();
        EXPECT_EQ(enc.framesWritten(), 12);
    }
    auto video = DecodeVideo(path);
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.codec, GetParam().decoder);
    EXPECT_EQ(video.frames, 12);
    ASSERT_EQ(video.width, 64);
    ASSERT_EQ(video.height, 48);
    // Rows 8 and 40 lie well inside the red half (rows 0 to 23) and the blue half (24 to 47), away
    // from the edge where compression may mix the colours.
    const uint8_t* top = &video.firstRgba[(8 * 64 + 32) * 4];
    const uint8_t* bottom = &video.firstRgba[(40 * 64 + 32) * 4];
    // The codecs are lossy, so the 230 and 20 that went in come back only roughly; the wide limits
    // still tell red from blue.
    EXPECT_GT(top[0], 180);
    EXPECT_LT(top[2], 70);
    EXPECT_GT(bottom[2], 180);
    EXPECT_LT(bottom[0], 70);
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoEncoderCodecs,
                         ::testing::Values(CodecCase{"Best", VideoCodec::Best, "H.264", "h264"},
                                           CodecCase{"Mpeg4", VideoCodec::Mpeg4, "MPEG-4", "mpeg4"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(VideoEncoder, OddSizeLosesOnlyTheLastColumnAndRow) {
    ScratchDir dir;
    const std::string path = dir.File("odd.mp4");
    SplitFrame frame(33, 21);
    {
        VideoEncoder enc(path, 33, 21, 30);
        // Finish is not called here: leaving the scope has to complete the file, or the decoder
        // would not find the frame.
        enc.Write(frame.view());
    }
    auto video = DecodeVideo(path);
    EXPECT_EQ(video.frames, 1);
    // Both sides are rounded down to even numbers, 33 to 32 and 21 to 20.
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(video.height, 20);
}

TEST(VideoEncoder, SoundTrackIsAacAndKeepsInStepWithThePicture) {
    ScratchDir dir;
    const std::string path = dir.File("sound.mp4");
    constexpr int kRate = 48000, kFps = 30;
    SplitFrame frame(64, 48);
    {
        VideoEncoder enc(path, 64, 48, kFps, VideoCodec::Best, kRate);
        EXPECT_TRUE(enc.hasSoundTrack());
        EXPECT_NE(enc.description().find("+ AAC"), std::string::npos);
        // Two seconds, written a frame's sound at a time as a run does: silence, then a tone
        // from the 30th frame (1.0 s) on, in blocks that do not divide the encoder's frames.
        std::vector<float> block(static_cast<size_t>(kRate / kFps) * 2);
        for (int f = 0; f < 2 * kFps; ++f) {
            for (size_t i = 0; i < block.size() / 2; ++i) {
                // Time comes from the sample's place in the whole run, not in the block, so the
                // sine goes on without a jump from one block to the next.
                const double t = (f * (kRate / kFps) + double(i)) / kRate;
                const float v = f >= kFps ? 0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * t)) : 0.0f;
                block[2 * i] = block[2 * i + 1] = v;
            }
            // A frame's sound is 1600 stereo pairs, 3200 floats: six pieces of 500 and a last one
            // of 200. The sizes are even, so a left and right pair is never split.
            for (size_t at = 0; at < block.size(); at += 500)
                enc.WriteAudio(std::span<const float>(block).subspan(at, std::min<size_t>(500, block.size() - at)));
            enc.Write(frame.view());
        }
        enc.Finish();
    }
    auto audio = test::DecodeAudio(path);
    ASSERT_EQ(audio.error, "");
    EXPECT_EQ(audio.codec, "aac");
    EXPECT_EQ(audio.rate, kRate);
    EXPECT_EQ(audio.channels, 2);
    // The samples are counted from the track's start time, so that time is added to get the moment
    // the sound ends.
    const double seconds = audio.start + double(audio.left.size()) / kRate;
    EXPECT_NEAR(seconds, 2.0, 0.05) << "the track lasts as long as the picture";
    EXPECT_NEAR(audio.FirstAbove(0.1f), 1.0, 0.01) << "the tone starts with its frame";
    float peak = 0;
    for (float v : audio.left) peak = std::max(peak, std::abs(v));
    // The tone went in at 0.5; the margin allows for lossy coding but would show a gain that was
    // halved or doubled.
    EXPECT_NEAR(peak, 0.5f, 0.08f);
}

TEST(VideoEncoder, WithoutAnAudioRateThereIsNoSoundTrack) {
    ScratchDir dir;
    const std::string path = dir.File("mute.mp4");
    SplitFrame frame(64, 48);
    {
        VideoEncoder enc(path, 64, 48, 30);
        EXPECT_FALSE(enc.hasSoundTrack());
        const float samples[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        enc.WriteAudio(samples);  // ignored
        enc.Write(frame.view());
    }
    EXPECT_EQ(test::DecodeAudio(path).error, "no sound track");
}

// Runs fn and returns the message of the RecordError it throws, or an empty string if it throws
// nothing. An exception of another type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const RecordError& e) {
        return e.what();
    }
    return "";
}

TEST(VideoEncoder, FaultsNameTheOutput) {
    ScratchDir dir;
    const std::string good = dir.File("a.mp4");
    SplitFrame small(16, 16);
    struct Case {
        std::string path;
        std::function<void()> run;
        std::string problem;
    };
    // The first, second and fourth cases fail in the constructor, while the third opens its file
    // and fails in Write, on a frame of the wrong size. The lambdas capture by reference, so the
    // folder, path and frame are declared before them.
    const Case cases[] = {
        {"/proc/arbook.mp4", [] { VideoEncoder("/proc/arbook.mp4", 64, 48, 30); }, "cannot be opened for writing"},
        {dir.File("a.nosuchformat"), [&] { VideoEncoder(dir.File("a.nosuchformat"), 64, 48, 30); },
         "no video container for this file name"},
        {good, [&] { VideoEncoder(good, 64, 48, 30).Write(small.view()); }, "frame of 16x16 in a recording of 64x48"},
        {good, [&] { VideoEncoder(good, 1, 48, 30); }, "at least 2x2 pixels"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.run);
        // The empty string of a run without an error fails here too, since it does not begin with
        // the path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace arbook
