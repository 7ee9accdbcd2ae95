// Loading a scene of 5,000 objects from JSON (goal: under 50 ms), with its peers: parsing the same
// file with nlohmann::json alone, and making the same objects in code; the ratios show what the
// content layer itself adds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/Book.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace arbook;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int kObjects = 5000;

class Marker : public Component {
public:
    float speed = 1;
    int index = 0;
    std::string label;
    Vec3 axis{0, 1, 0};
    Ref<SceneObject> next;
};

// 100 roots of 49 children each, every object with a transform and a component whose fields
// include a reference to another object.
std::string WriteBook() {
    fs::path root = fs::temp_directory_path() / ("arbook-bench-" + std::to_string(::getpid()));
    fs::create_directories(root / "scenes");
    json objects = json::array();
    int n = 0;
    while (n < kObjects) {
        json parent = {{"id", "o" + std::to_string(n)},
                       {"name", "Root " + std::to_string(n)},
                       {"children", json::array()}};
        parent["components"] = {
            {{"type", "Marker"},
             {"fields", {{"index", n}, {"next", "#o" + std::to_string((n + 50) % kObjects)}}}}};
        ++n;
        for (int c = 0; c < 49 && n < kObjects; ++c, ++n)
            parent["children"].push_back(
                {{"id", "o" + std::to_string(n)},
                 {"name", "Item " + std::to_string(n)},
                 {"transform",
                  {{"position", {n * 0.1, 0, 1}}, {"rotation", {0, n % 360, 0}}, {"scale", {1, 1, 1}}}},
                 {"components",
                  {{{"type", "Marker"},
                    {"fields",
                     {{"speed", 2.5},
                      {"index", n},
                      {"label", "item"},
                      {"axis", {0, 0, 1}},
                      {"next", "#o" + std::to_string(n - 1)}}}}}}});
        objects.push_back(parent);
    }
    std::ofstream(root / "scenes/Big.scene.json") << json{{"objects", objects}}.dump();
    std::ofstream(root / "scenes/Empty.scene.json") << R"({"objects": []})";
    std::ofstream(root / "project.json")
        << R"({"scenes": ["scenes/Big.scene.json", "scenes/Empty.scene.json"]})";
    return root.string();
}

const std::string& BookFolder() {
    static std::string root = WriteBook();  // written once per process
    return root;
}

void BM_LoadScene5000(benchmark::State& state) {
    Log::SetStderr(false);
    Engine engine;
    SceneManager::OpenBook(Book::Open(BookFolder()));
    for (auto _ : state) {
        if (!SceneManager::LoadScene("Big")) state.SkipWithError("load failed");
        state.PauseTiming();
        SceneManager::LoadScene("Empty");          // unloading the big scene is not what is measured
        SceneBuilder::WaitForReleasedDocuments();  // as between two loads of a real run
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene5000)->Unit(benchmark::kMillisecond);

void BM_ParseJsonOnly(benchmark::State& state) {
    std::ifstream in(BookFolder() + "/scenes/Big.scene.json");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    for (auto _ : state) {
        std::ifstream f(BookFolder() + "/scenes/Big.scene.json");
        std::stringstream t;
        t << f.rdbuf();
        auto j = json::parse(t.str());
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

// The load's own reading of the file: simdjson's parse, then the nlohmann::json made from it.
void BM_ReadJsonFile(benchmark::State& state) {
    const std::string path = BookFolder() + "/scenes/Big.scene.json";
    for (auto _ : state) {
        auto j = ReadJsonFile(path, "scenes/Big.scene.json");
        benchmark::DoNotOptimize(j);
    }
}
BENCHMARK(BM_ReadJsonFile)->Unit(benchmark::kMillisecond);

// The engine's share: the same 5,000 objects and components made in code, built while not
// loaded and then activated, without any JSON.
void BM_CoreObjects5000(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        Scene& scene = engine.CreateScene("Code", {}, -1, false);
        for (int r = 0; r < kObjects / 50; ++r) {
            SceneObject* root = SceneObject::Create(scene, "Root");
            root->AddComponent<Marker>();
            for (int c = 0; c < 49; ++c) {
                SceneObject* o = SceneObject::Create(scene, "Item", root->transform());
                o->transform()->set_localPosition({c * 0.1f, 0, 1});
                o->transform()->set_localRotation(Quat::Euler(0, static_cast<float>(c), 0));
                auto* m = o->AddComponent<Marker>();
                m->speed = 2.5f;
                m->label = "item";
                m->next = root;
            }
        }
        engine.ActivateScene(scene);
        state.PauseTiming();
        engine.UnloadScene(scene);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CoreObjects5000)->Unit(benchmark::kMillisecond);

}  // namespace

ARBOOK_REGISTER_COMPONENT(Marker, [](auto& t) {
    t.Field("speed", &Marker::speed);
    t.Field("index", &Marker::index);
    t.Field("label", &Marker::label);
    t.Field("axis", &Marker::axis);
    t.Field("next", &Marker::next);
});

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double load = 0, parse = 0, code = 0, read = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (auto& r : runs) {
                // With --benchmark_repetitions the ratios are of the medians.
                if (r.run_type == Run::RT_Aggregate ? r.aggregate_name != "median" : r.repetitions > 1)
                    continue;
                const std::string& name = r.run_name.function_name;
                if (name == "BM_LoadScene5000") load = r.GetAdjustedRealTime();
                if (name == "BM_ParseJsonOnly") parse = r.GetAdjustedRealTime();
                if (name == "BM_CoreObjects5000") code = r.GetAdjustedRealTime();
                if (name == "BM_ReadJsonFile") read = r.GetAdjustedRealTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.load > 0 && reporter.parse > 0)
        std::printf("scene load / JSON parse alone: %.2fx\n", reporter.load / reporter.parse);
    if (reporter.load > 0 && reporter.code > 0)
        std::printf("scene load / same objects made in code: %.2fx\n", reporter.load / reporter.code);
    if (reporter.read > 0 && reporter.parse > 0)
        std::printf("load's file read / JSON parse alone: %.2fx\n", reporter.read / reporter.parse);
    if (reporter.load > 0 && reporter.read > 0)
        std::printf("scene load / its file read: %.2fx\n", reporter.load / reporter.read);
    fs::remove_all(BookFolder());
    benchmark::Shutdown();
}
