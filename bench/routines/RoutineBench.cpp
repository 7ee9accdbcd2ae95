// 100,000 routines each waiting a frame, resumed by a whole engine frame: time and heap
// allocations per resume.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <new>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/routines/RoutineScheduler.h"

#include "support/CountingAllocator.h"

namespace arbook {
namespace {

constexpr int kRoutines = 100000;

Routine EveryFrame(long& counter) {
    for (;;) {
        co_await NextFrame{};
        ++counter;
    }
}

void BM_ResumeWaitingForAFrame(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    auto& scheduler = RoutineScheduler::Instance();
    long counter = 0;
    for (int i = 0; i < kRoutines; ++i) scheduler.Run(EveryFrame(counter));
    // Warm-up: both wait lists (the one resumed and the one refilled) reach their size.
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    long before = allocations;
    long resumesBefore = counter;
    double total = 0;
    long frames = 0;
    for (auto _ : state) {
        ++frames;
        auto t0 = std::chrono::steady_clock::now();
        engine.Step(1.0 / 60);
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += t;
        state.SetIterationTime(t);
    }
    const double resumes = static_cast<double>(counter - resumesBefore);
    state.counters["ns_per_resume"] = total * 1e9 / resumes;
    state.counters["allocs_per_resume"] = static_cast<double>(allocations - before) / resumes;
    // The engine's own frame loop allocates a little per frame, whatever the routine count.
    state.counters["allocs_per_frame"] = static_cast<double>(allocations - before) / static_cast<double>(frames);
}
BENCHMARK(BM_ResumeWaitingForAFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same frame without routines: what the engine's own loop allocates, for comparison.
void BM_EmptyFrameBaseline(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    RoutineScheduler::Instance();
    engine.Step(1.0 / 60);
    long before = allocations;
    long frames = 0;
    for (auto _ : state) {
        engine.Step(1.0 / 60);
        ++frames;
    }
    state.counters["allocs_per_frame"] = static_cast<double>(allocations - before) / static_cast<double>(frames);
}
BENCHMARK(BM_EmptyFrameBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace arbook

BENCHMARK_MAIN();
