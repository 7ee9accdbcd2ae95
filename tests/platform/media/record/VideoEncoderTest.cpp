#include "platform/media/record/VideoEncoder.h"

#include <gtest/gtest.h>

#include "RecordFixtures.h"
#include "platform/media/record/RecordError.h"

namespace arbook {
namespace {

using test::DecodeVideo;
using arbook::testing::ScratchDir;
using test::SplitFrame;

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
    const uint8_t* top = &video.firstRgba[(8 * 64 + 32) * 4];
    const uint8_t* bottom = &video.firstRgba[(40 * 64 + 32) * 4];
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
        enc.Write(frame.view());
    }
    auto video = DecodeVideo(path);
    EXPECT_EQ(video.frames, 1);
    EXPECT_EQ(video.width, 32);
    EXPECT_EQ(video.height, 20);
}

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
    const Case cases[] = {
        {"/proc/arbook.mp4", [] { VideoEncoder("/proc/arbook.mp4", 64, 48, 30); }, "cannot be opened for writing"},
        {dir.File("a.nosuchformat"), [&] { VideoEncoder(dir.File("a.nosuchformat"), 64, 48, 30); },
         "no video container for this file name"},
        {good, [&] { VideoEncoder(good, 64, 48, 30).Write(small.view()); }, "frame of 16x16 in a recording of 64x48"},
        {good, [&] { VideoEncoder(good, 1, 48, 30); }, "at least 2x2 pixels"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf(c.run);
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace arbook
