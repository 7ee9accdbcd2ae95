// Mixing cost: one engine second (48000 stereo frames) of N voices, and the peer, SDL's own
// mixer (SDL_MixAudioFormat), on the case it can do (same rate, no pitch, no pan), with the ratio
// (ours_over_sdl). A voice at the output's rate takes a straight loop of ramped gains; one that is
// resampled (a 22,050 Hz clip at a pitch of 1.1) and panned costs about ten times as much a frame,
// for what SDL's mixer does not do: a linear interpolation at a fractional position, the downmix
// and a left and right gain of its own, and the checks of a loop's end on every frame.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/media/AudioMixer.h"

namespace arbook {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 1024;

std::shared_ptr<const AudioSamples> Tone(int channels, int rate, double seconds) {
    auto s = std::make_shared<AudioSamples>();
    s->channels = channels;
    s->frequency = rate;
    s->frames = static_cast<int64_t>(seconds * rate);
    s->data.resize(static_cast<size_t>(s->frames * channels));
    for (size_t i = 0; i < s->data.size(); ++i) s->data[i] = 0.1f * std::sin(0.01f * static_cast<float>(i));
    return s;
}

double MixOneSecond(int voices, bool resampleAndPan) {
    AudioMixer mixer(kRate);
    auto clip = resampleAndPan ? Tone(1, 22050, 2.0) : Tone(2, kRate, 2.0);
    for (int v = 0; v < voices; ++v) {
        VoiceSettings s{.samples = clip, .pitch = resampleAndPan ? 1.1f : 1.0f, .loop = true};
        if (resampleAndPan) {
            s.spatial = true;
            s.position = Vec3(static_cast<float>(v % 7) - 3, 0, 2);
        }
        mixer.Play(std::move(s));
    }
    std::vector<float> out(kBlock * 2);
    const auto t0 = std::chrono::steady_clock::now();
    for (int done = 0; done < kRate; done += kBlock) mixer.Render(out.data(), kBlock);
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double SdlMixOneSecond(int voices) {
    auto clip = Tone(2, kRate, 2.0);
    std::vector<float> out(kBlock * 2);
    const auto t0 = std::chrono::steady_clock::now();
    int64_t pos = 0;
    for (int done = 0; done < kRate; done += kBlock) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (int v = 0; v < voices; ++v)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                               reinterpret_cast<const Uint8*>(clip->data.data() + pos * 2), AUDIO_F32SYS,
                               kBlock * 2 * sizeof(float), SDL_MIX_MAXVOLUME);
        pos += kBlock;
    }
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MixerOneSecond(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    for (auto _ : state) state.SetIterationTime(MixOneSecond(voices, state.range(1) != 0));
    state.counters["realtime_x"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MixerOneSecond)
    ->ArgsProduct({{1, 16, 64}, {0, 1}})
    ->ArgNames({"voices", "resample_pan"})
    ->UseManualTime();

void BM_PeerSdlMixOneSecond(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    double ours = 0, peer = 0;
    for (auto _ : state) {
        const double p = SdlMixOneSecond(voices);
        peer += p;
        ours += MixOneSecond(voices, false);
        state.SetIterationTime(p);
    }
    state.counters["ours_over_sdl"] = ours / peer;
}
BENCHMARK(BM_PeerSdlMixOneSecond)->Arg(16)->Arg(64)->ArgName("voices")->UseManualTime();

}  // namespace
}  // namespace arbook

BENCHMARK_MAIN();
