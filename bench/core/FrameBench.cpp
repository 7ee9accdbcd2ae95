// One engine frame over 10,000 components with Update (goal: at most 1.5x its peer). The peer is
// one pass of virtual Update calls over the same 10,000 components, made as scene objects exactly
// as the engine's are, so memory layout is the same on both sides and the ratio is what the frame
// itself adds. One pass over a contiguous vector of small objects is reported as the floor that
// layout alone sets.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "support/Ratios.h"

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

// One scene for both sides, so they call the very same objects.
struct BenchScene {
    Engine engine;
    std::vector<Component*> counters;
    BenchScene() {
        engine.CreateScene("Bench");
        for (int i = 0; i < kComponents; ++i)
            counters.push_back(SceneObject::Create("o")->AddComponent<Counter>());
        engine.Step(1.0 / 60);  // Start runs once, outside the measured frames
    }
};
BenchScene& Scene10k() {
    static BenchScene scene;
    return scene;
}

void BM_EngineFrame(benchmark::State& state) {
    auto& scene = Scene10k();
    // A 1/60 s frame runs 0 or 1 fixed steps; the fixed step's own length runs exactly one, so
    // every measured frame also pays for its (empty) FixedUpdate and LateUpdate passes.
    for (auto _ : state) scene.engine.Step(0.02);
    benchmark::DoNotOptimize(static_cast<Counter*>(scene.counters.front())->ticks);
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

// The peer: one pass of virtual calls on the same components.
void BM_VirtualUpdatesOnSceneComponents(benchmark::State& state) {
    auto& scene = Scene10k();
    for (auto _ : state) {
        for (auto* c : scene.counters) c->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_VirtualUpdatesOnSceneComponents)->Unit(benchmark::kMicrosecond);

// The floor: one pass over small objects allocated one after another.
void BM_VirtualUpdatesContiguous(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainUpdate>> items;
    for (int i = 0; i < kComponents; ++i) items.push_back(std::make_unique<PlainUpdate>());
    std::vector<PlainUpdate*> raw;
    for (auto& i : items) raw.push_back(i.get());
    for (auto _ : state) {
        for (auto* i : raw) i->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_VirtualUpdatesContiguous)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    arbook::bench::RatioReporter reporter({
        {"engine frame / one pass of virtual calls on the same scene components", "BM_EngineFrame",
         "BM_VirtualUpdatesOnSceneComponents", 1.5},
        {"engine frame / contiguous objects (floor)", "BM_EngineFrame", "BM_VirtualUpdatesContiguous"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
}
