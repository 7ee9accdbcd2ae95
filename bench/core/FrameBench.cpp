// One engine frame over 10,000 components with Update (goal: under 100 µs on one core). The peer
// is the same work as plain virtual calls over a vector, the floor the engine's frame adds to.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

using namespace arbook;

namespace {

constexpr int kComponents = 10000;

class Counter : public Component {
public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

struct PlainUpdate {
    virtual ~PlainUpdate() = default;
    virtual void Update() { ++ticks; }
    long ticks = 0;
};

void BM_EngineFrame(benchmark::State& state) {
    Engine engine;
    engine.CreateScene("Bench");
    std::vector<Counter*> counters;
    for (int i = 0; i < kComponents; ++i)
        counters.push_back(SceneObject::Create("o")->AddComponent<Counter>());
    engine.Step(1.0 / 60);  // Start runs once, outside the measured frames
    // A 1/60 s frame also runs 0 or 1 fixed steps over the same components; use the fixed step's
    // own length so every measured frame runs exactly one of each.
    for (auto _ : state) engine.Step(0.02);
    benchmark::DoNotOptimize(counters.front()->ticks);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainUpdate>> items;
    for (int i = 0; i < kComponents; ++i) items.push_back(std::make_unique<PlainUpdate>());
    std::vector<PlainUpdate*> raw;
    for (auto& i : items) raw.push_back(i.get());
    for (auto _ : state) {
        // Update, FixedUpdate and LateUpdate passes, as the engine frame makes them.
        for (int pass = 0; pass < 3; ++pass)
            for (auto* i : raw) i->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_PlainVirtualUpdates)->Unit(benchmark::kMicrosecond);

// The same calls with each object on its own ~500-byte stretch of heap, as a scene object, its
// transform and its component are: how much of the frame is memory layout rather than the engine.
void BM_ScatteredVirtualUpdates(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainUpdate>> items;
    std::vector<std::unique_ptr<char[]>> spacers;
    for (int i = 0; i < kComponents; ++i) {
        items.push_back(std::make_unique<PlainUpdate>());
        spacers.push_back(std::make_unique<char[]>(500));
    }
    std::vector<PlainUpdate*> raw;
    for (auto& i : items) raw.push_back(i.get());
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass)
            for (auto* i : raw) i->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_ScatteredVirtualUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double frame = 0, plain = 0, scattered = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (auto& r : runs) {
                if (r.benchmark_name() == "BM_EngineFrame") frame = r.GetAdjustedRealTime();
                if (r.benchmark_name() == "BM_PlainVirtualUpdates") plain = r.GetAdjustedRealTime();
                if (r.benchmark_name() == "BM_ScatteredVirtualUpdates") scattered = r.GetAdjustedRealTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.frame > 0 && reporter.plain > 0)
        std::printf("engine frame / plain virtual calls: %.2fx\n", reporter.frame / reporter.plain);
    if (reporter.frame > 0 && reporter.scattered > 0)
        std::printf("engine frame / scattered virtual calls: %.2fx\n", reporter.frame / reporter.scattered);
    benchmark::Shutdown();
}
