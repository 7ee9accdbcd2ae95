/*
 * Runs the audio service inside a real engine and checks how much sound each engine step produces
 * and where it goes. Engine steps drive the mixing, so tests choose an output first, step the
 * engine, then count frames, decode the written file or look at the device queue. Catalogue items
 * are played through AudioManager, which needs a scene with that component in it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "platform/core/Log.h"
#include "platform/media/AudioDecoder.h"
#include "platform/media/AudioManager.h"
#include "platform/media/SdlAudioOutput.h"

namespace arbook {
namespace {

using test::ConstantClip;
using test::MakeItem;

TEST(AudioService, OfflineOutputKeepsExactEngineTimeWhateverTheFrameLengths) {
    Engine engine;
    auto& audio = engine.Service<AudioService>();
    OfflineAudioOutput& out = audio.UseOfflineOutput(44100);
    double total = 0.0;
    for (double dt : {1.0 / 60, 1.0 / 30, 0.001, 0.25, 1.0 / 60, 1.0 / 7}) {
        for (int i = 0; i < 25; ++i) engine.Step(dt);
        total += 25 * dt;
        // The total may be off by half a frame at most, however many steps were made, so fractions
        // must carry over. A step of 0.001 s is 44.1 frames; dropping the 0.1 each time would lose
        // 2.5 frames over 25 steps.
        EXPECT_LE(std::abs(out.framesWritten() - total * 44100), 0.5 + 1e-6) << "after frames of " << dt;
    }
}

TEST(AudioService, TenMinutesAtSixtyFramesASecondAreExactlyTenMinutesOfSound) {
    Engine engine;
    OfflineAudioOutput& out = engine.Service<AudioService>().UseOfflineOutput(48000);
    // Each step is 800 frames, and 1.0 / 60 has no exact binary form, so 36000 steps would reveal
    // any rounding error that builds up.
    for (int i = 0; i < 60 * 600; ++i) engine.Step(1.0 / 60);
    EXPECT_EQ(out.framesWritten(), 600 * 48000);
}

// A frame of hours (a huge --dt) would take as long as the sound to mix and fill the memory:
// only its last ten seconds are mixed, the voices move on over the rest, and a warning says so.
TEST(AudioService, AFrameLongerThanTenSecondsMixesOnlyItsLastTenSeconds) {
    Engine engine;
    engine.CreateScene("Main");
    SceneObject::Create("Library")->AddComponent<AudioManager>();
    OfflineAudioOutput& out = engine.Service<AudioService>().UseOfflineOutput(48000);
    auto catalogue = std::make_unique<AudioCatalogue>();
    catalogue->Add(MakeItem("Pop", ConstantClip(0.5, 0.5f)));
    engine.Service<AudioService>().SetCatalogue(std::move(catalogue));
    AudioManager::Play("Pop");
    // Capturing starts after the set-up, so only the steps are counted: two overlong frames must
    // give one warning between them.
    LogCapture log;
    engine.Step(100000.0);
    engine.Step(100000.0);
    EXPECT_EQ(out.framesWritten(), 2 * 10 * 48000);
    EXPECT_FALSE(engine.Service<AudioService>().IsPlaying("Pop"));
    EXPECT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
    // A normal step afterwards adds its usual 48000 / 60 = 800 frames, so the cut leaves no
    // backlog behind.
    engine.Step(1.0 / 60);
    EXPECT_EQ(out.framesWritten(), 2 * 10 * 48000 + 800);
}

TEST(AudioService, AudioOutFileHoldsTheWholeMixWhenTheEngineEnds) {
    arbook::testing::ScratchDir dir;
    const std::string wav = dir.File("mix.wav");
    {
        // The inner scope matters: the engine's end completes the file, so decoding must wait
        // until it is destroyed.
        Engine engine;
        engine.CreateScene("Main");
        SceneObject::Create("Library")->AddComponent<AudioManager>();
        ASSERT_TRUE(AudioService::UseAudioOutFile(engine, wav));
        auto catalogue = std::make_unique<AudioCatalogue>();
        catalogue->Add(MakeItem("Pop", ConstantClip(0.5, 0.5f)));
        engine.Service<AudioService>().SetCatalogue(std::move(catalogue));
        AudioManager::Play("Pop");
        for (int i = 0; i < 90; ++i) engine.Step(test::kDt);
    }
    AudioDecodeResult mix = AudioDecoder::Decode(wav);
    ASSERT_TRUE(mix.clip) << mix.error;
    EXPECT_EQ(mix.clip->frequency(), 48000);
    EXPECT_EQ(mix.clip->channels(), 2);
    EXPECT_EQ(mix.clip->samples(), 72000);  // 1.5 s
    const auto& s = mix.clip->data()->data;
    EXPECT_NEAR(s[2 * 1000], 0.5f, 1e-3f);
    // The half-second clip is 24000 frames, so 23999 is its last, read here on the right, and
    // 24000 is the first silent one.
    EXPECT_NEAR(s[2 * 23999 + 1], 0.5f, 1e-3f);
    EXPECT_EQ(s[2 * 24000], 0.0f);
}

TEST(AudioService, AnUnwritableAudioOutFileIsOneErrorNamingIt) {
    Engine engine;
    const std::string wav = "/nonexistent-folder/mix.wav";
    LogCapture log;
    EXPECT_FALSE(AudioService::UseAudioOutFile(engine, wav));
    const auto errors = log.Messages(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(wav), std::string::npos) << errors[0];
    // The engine still steps after the failure, and with no file in use a later write reports
    // false.
    engine.Step(test::kDt);
    EXPECT_FALSE(engine.Service<AudioService>().WriteAudioOutFile());
}

TEST(AudioService, DeviceOutputTakesTheMixOfEachFrame) {
    // SDL's dummy driver stands in for a sound card; nothing else in the suite opens a device.
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    auto& audio = engine.Service<AudioService>();
    std::string error;
    ASSERT_TRUE(audio.OpenDeviceOutput(&error)) << error;
    EXPECT_STREQ(audio.output().name(), "sdl");
    EXPECT_EQ(audio.offlineOutput(), nullptr);
    // The downcast relies on the device output having been opened above; queuedSeconds belongs to
    // the SDL output.
    auto& device = static_cast<SdlAudioOutput&>(audio.output());
    const double before = device.queuedSeconds();
    for (int i = 0; i < 3; ++i) engine.Step(test::kDt);
    EXPECT_GT(device.queuedSeconds(), before);
    EXPECT_NEAR(audio.mixedSeconds(), 3 * test::kDt, 1e-4);
}

}  // namespace
}  // namespace arbook
