// 64,000 live float tweens advanced for one frame, ours beside tweeny's (the peer, advancing
// 64,000 equivalent tweens in the same program), with the ratio and the heap allocations made
// per frame and per tween started after warm-up.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include <tweeny/tweeny.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweens.h"

#include "support/CountingAllocator.h"

namespace arbook {
namespace {

constexpr int kTweens = 64000;
// In seconds. The peer is stepped by 16 whole units instead, close to the same frame in
// milliseconds.
constexpr float kFrame = 1.0f / 60;

// Linear by default, as tweens without an easing are; range(0) = 1 runs both with in-out sine.
void StartOurs(std::vector<float>& out, bool sine = false) {
    // At 1e6 seconds each, a tween needs about 60 million frames to finish, so all stay live while
    // measured. Each callback keeps a raw pointer into out, which must hold kTweens elements and
    // must not be resized while the tweens run.
    for (int i = 0; i < kTweens; ++i)
        Tweens::Value(nullptr, 0.f, 1.f, 1e6f)
            .SetEase(sine ? Ease::InOutSine : Ease::Linear)
            .OnUpdate([p = &out[i]](float v) { *p = v; });
}

// Returns seconds, the unit SetIterationTime expects.
double AdvanceOurs(TweenSystem& system) {
    auto t0 = std::chrono::steady_clock::now();
    system.Advance(kFrame);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Peer {
    std::vector<tweeny::tween<float>> tweens;
    Peer(std::vector<float>& out, bool sine) {
        tweens.reserve(kTweens);
        for (int i = 0; i < kTweens; ++i) {
            // In steps of 16 this lasts 62.5 million steps, so the peer's tweens do not finish
            // either.
            tweens.push_back(tweeny::from(0.f).to(1.f).during(1000000000));
            if (sine)
                tweens.back().via(tweeny::easing::sinusoidalInOut);
            else
                tweens.back().via(tweeny::easing::linear);
            tweens.back().onStep([p = &out[i]](float v) {
                *p = v;
                // In tweeny a callback that returns true is removed; false keeps it for the next
                // step.
                return false;
            });
        }
    }
    double Advance() {
        auto t0 = std::chrono::steady_clock::now();
        for (auto& t : tweens) t.step(16);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

void BM_AdvanceOneFrame(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    TweenSystem& system = TweenSystem::Instance();
    std::vector<float> out(kTweens);
    StartOurs(out, state.range(0) != 0);
    system.Advance(kFrame);  // warm-up
    // Read after the warm-up frame, so allocations made by starting the tweens and by their first
    // advance are not counted.
    long before = allocations;
    long frames = 0;
    double total = 0;
    for (auto _ : state) {
        const double t = AdvanceOurs(system);
        total += t;
        state.SetIterationTime(t);
        ++frames;
    }
    benchmark::DoNotOptimize(out.data());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations - before) / static_cast<double>(frames);
    // Seconds to nanoseconds, then per frame and per tween: 128 microseconds a frame comes to 2 ns
    // a tween.
    state.counters["ns_per_tween"] = total * 1e9 / static_cast<double>(frames) / kTweens;
}
BENCHMARK(BM_AdvanceOneFrame)->Arg(0)->Arg(1)->ArgName("sine")->UseManualTime()->Unit(benchmark::kMicrosecond);

// Both sets live in one program and advance in turn within each iteration, so they meet similar
// load. Each gets one untimed step first.
void BM_PeerTweenyAdvanceOneFrame(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    TweenSystem& system = TweenSystem::Instance();
    std::vector<float> ours(kTweens), theirs(kTweens);
    StartOurs(ours, state.range(0) != 0);
    Peer peer(theirs, state.range(0) != 0);
    system.Advance(kFrame);
    peer.Advance();
    double o = 0, p = 0;
    for (auto _ : state) {
        const double tp = peer.Advance();
        p += tp;
        o += AdvanceOurs(system);
        // The reported time is the peer's alone; ours appears only through the ratio, where a
        // value below 1 means ours is faster.
        state.SetIterationTime(tp);
    }
    benchmark::DoNotOptimize(ours.data());
    benchmark::DoNotOptimize(theirs.data());
    state.counters["ours_over_tweeny"] = o / p;
}
BENCHMARK(BM_PeerTweenyAdvanceOneFrame)->Arg(0)->Arg(1)->ArgName("sine")->UseManualTime()->Unit(benchmark::kMicrosecond);

// Starting 64,000 tweens into slots freed by an earlier batch: no allocation per start.
void BM_StartAfterWarmUp(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    TweenSystem& system = TweenSystem::Instance();
    std::vector<float> out(kTweens);
    // An untimed batch is started, cancelled and followed by one advance, the same clean-up that
    // ends each timed batch, so the first timed batch starts like the later ones.
    StartOurs(out);
    system.CancelAll();
    system.Advance(kFrame);
    long allocs = 0, batches = 0;
    for (auto _ : state) {
        long before = allocations;
        auto t0 = std::chrono::steady_clock::now();
        StartOurs(out);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        // Taken before the clean-up, so what cancelling and advancing allocate is left out.
        allocs += allocations - before;
        ++batches;
        system.CancelAll();
        system.Advance(kFrame);
    }
    state.counters["allocs_per_start"] = static_cast<double>(allocs) / static_cast<double>(batches * kTweens);
}
// With manual time the clean-up between batches stays out of the reported figure, which is the
// time for a whole batch of 64,000 starts.
BENCHMARK(BM_StartAfterWarmUp)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arbook

BENCHMARK_MAIN();
