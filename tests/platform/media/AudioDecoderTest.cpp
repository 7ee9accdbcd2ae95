/*
 * Checks decoding of audio files against known frame counts, a round trip through the WAV writer,
 * refusals with a reason, and long clips that are decoded while they play. Short clips carry their
 * samples in memory, whereas a long one carries a way to open a stream. The long-clip test
 * therefore needs a mixer to pull sound from it and measures the rendered output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "AudioTestSupport.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioMixer.h"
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

// These sounds belong to the system, not to the project, so they must be installed on the machine
// that runs the tests.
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
    // One value per channel per frame: the stereo bell holds 6151 * 2 = 12302 floats.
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
                             // GoogleTest does not allow dots or dashes in a case name, so
                             // bell.oga becomes bell_oga. The cast matters because isalnum is
                             // undefined for negative char values.
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

TEST(AudioDecoder, WavWrittenByTheMixerDecodesToTheSameSamples) {
    arbook::testing::ScratchDir dir;
    const std::string path = dir.File("ramp.wav");
    std::vector<float> ramp;
    for (int i = 0; i < 3001; ++i) {
        // Left is a sine and right a constant, so swapped or merged channels would show up in the
        // comparison.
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
    // The odd stride lands on left and right samples in turn. The tolerance is two steps of a
    // 16-bit sample.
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

namespace arbook {
namespace {

// RMS of the left channel.
double Rms(const std::vector<float>& stereo) {
    double sum = 0;
    for (size_t i = 0; i < stereo.size(); i += 2) sum += double(stereo[i]) * stereo[i];
    return std::sqrt(sum / double(stereo.size() / 2));
}

// An hour of ambient music decoded whole took gigabytes: a clip past a minute is decoded by each
// voice as it plays, with the clip's exact length, its pitch and its loop.
TEST(AudioDecoder, ALongClipIsDecodedAsItPlaysNotHeldWhole) {
    AudioDecodeResult r = AudioDecoder::Decode(FixturePath("long.ogg"));
    ASSERT_TRUE(r.clip) << r.error;
    // Empty data together with openStream marks a streamed clip. Length and frequency must still
    // be known without decoding it whole.
    EXPECT_TRUE(r.clip->data()->data.empty()) << "no sample is held by the clip";
    ASSERT_TRUE(r.clip->data()->openStream);
    EXPECT_EQ(r.clip->samples(), 600000);  // 75 s at 8000 Hz, from the last granule
    EXPECT_EQ(r.clip->frequency(), 8000);

    // At four times the speed, resampled to 48 kHz: 18.75 s of sound, then the voice ends.
    AudioMixer mixer(48000);
    VoiceId once = mixer.Play({.samples = r.clip->data(), .pitch = 4.0f});
    VoiceId looped = mixer.Play({.samples = r.clip->data(), .pitch = 4.0f, .loop = true});
    ASSERT_TRUE(once && looped);
    std::vector<float> block(48000 * 2);
    mixer.Render(block.data(), 48000);
    // The fixture's tone has an amplitude of 1/16 (FFmpeg's 1/8, at half volume).
    const double toneRms = 1.0 / 16 / std::sqrt(2.0);
    // Both voices start together on the same clip, so their waves add in phase and the RMS
    // doubles, from about 0.044 to 0.088.
    EXPECT_NEAR(Rms(block), 2 * toneRms, 0.005) << "two voices of the tone, in step";
    int64_t rendered = 48000;
    // The limit of 1,200,000 frames, 25 s, ends the loop if the voice never does. Blocks of 4800
    // frames set the tolerance below: the expected end at 900,000 falls inside a block, so the
    // count stops at 902,400.
    while (mixer.IsSounding(once) && rendered < 1'200'000) {
        mixer.Render(block.data(), 4800);
        rendered += 4800;
    }
    EXPECT_NEAR(double(rendered), 900000, 4800) << "the voice lasts the clip's length at its pitch";
    ASSERT_TRUE(mixer.IsPlaying(looped)) << "the looping voice goes on past the end";
    // The position is in seconds of the clip and wraps at its end: 902,400 / 48,000 * 4 = 75.2 s,
    // which is 0.2 s into the second pass.
    EXPECT_NEAR(mixer.time(looped), std::fmod(rendered / 48000.0 * 4.0, 75.0), 0.01);
    mixer.Render(block.data(), 24000);
    // Drops the rest of the buffer, which still holds older sound, so the RMS covers just the half
    // second rendered now. One voice is left, hence a single tone's level.
    block.resize(24000 * 2);
    EXPECT_NEAR(Rms(block), toneRms, 0.005) << "the second pass sounds as the first";
}

}  // namespace
}  // namespace arbook
