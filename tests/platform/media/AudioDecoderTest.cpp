#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/WavWriter.h"

namespace arbook {
namespace {

using test::FixturePath;

struct FileCase {
    std::string path;
    int64_t frames;  // as counted by an independent decoder (sox)
    int frequency;
    int channels;
};

std::string Freedesktop(const std::string& name) { return "/usr/share/sounds/freedesktop/stereo/" + name; }

class DecodedFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(DecodedFile, LengthMatchesTheFile) {
    const FileCase& c = GetParam();
    AudioDecodeResult r = AudioDecoder::Decode(c.path);
    ASSERT_TRUE(r.clip) << c.path << ": " << r.error;
    EXPECT_EQ(r.clip->samples(), c.frames);
    EXPECT_EQ(r.clip->frequency(), c.frequency);
    EXPECT_EQ(r.clip->channels(), c.channels);
    EXPECT_FLOAT_EQ(r.clip->length(), static_cast<float>(static_cast<double>(c.frames) / c.frequency));
    EXPECT_EQ(r.clip->data()->data.size(), static_cast<size_t>(c.frames * c.channels));
}

INSTANTIATE_TEST_SUITE_P(AudioDecoder, DecodedFile,
                         ::testing::Values(FileCase{Freedesktop("bell.oga"), 6151, 44100, 2},
                                           FileCase{Freedesktop("complete.oga"), 48022, 44100, 2},
                                           FileCase{Freedesktop("message.oga"), 13728, 44100, 2},
                                           FileCase{Freedesktop("dialog-warning.oga"), 22009, 44100, 2},
                                           FileCase{FixturePath("tone.flac"), 5513, 22050, 1},
                                           FileCase{FixturePath("tone.ogg"), 22050, 44100, 1},
                                           FileCase{FixturePath("tone.mp3"), 22050, 44100, 2}),
                         [](const auto& info) {
                             std::string n = std::filesystem::path(info.param.path).filename().string();
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(AudioDecoder, WavWrittenByTheMixerDecodesToTheSameSamples) {
    arbook::testing::ScratchDir dir;
    const std::string path = dir.File("ramp.wav");
    std::vector<float> ramp;
    for (int i = 0; i < 3001; ++i) {
        ramp.push_back(std::sin(i * 0.01f) * 0.9f);
        ramp.push_back(-0.25f);
    }
    ASSERT_TRUE(WavWriter::Write(path, ramp, 2, 22050));

    AudioDecodeResult r = AudioDecoder::Decode(path);
    ASSERT_TRUE(r.clip) << r.error;
    EXPECT_EQ(r.clip->samples(), 3001);
    EXPECT_EQ(r.clip->frequency(), 22050);
    const auto& got = r.clip->data()->data;
    ASSERT_EQ(got.size(), ramp.size());
    for (size_t i = 0; i < ramp.size(); i += 97) EXPECT_NEAR(got[i], ramp[i], 2.0 / 32767) << "sample " << i;
}

TEST(AudioDecoder, RefusesWhatItCannotDecodeWithAReason) {
    for (const std::string name : {"missing.ogg", "not-audio.ogg", "truncated.ogg", ""}) {
        AudioDecodeResult r = AudioDecoder::Decode(FixturePath(name));
        EXPECT_FALSE(r.clip) << name;
        EXPECT_FALSE(r.error.empty()) << name;
    }
    EXPECT_EQ(AudioDecoder::Decode(FixturePath("missing.ogg")).error, "file not found");
}

}  // namespace
}  // namespace arbook
