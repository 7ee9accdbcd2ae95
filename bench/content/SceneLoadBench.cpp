// Loading a scene of 5,000 objects from JSON (goal: under 20 ms, its document's free counted or
// not), with its peers: parsing the same file with nlohmann::json alone, the load's own file
// read (into an arena document), the nlohmann::json other content files are read into, and
// making the same objects in code; the ratios show what the content layer itself adds.
// Every JSON benchmark runs twice, `free:1` counting the document's free and `free:0` leaving it
// outside the timer, so the ratios compare like with like. The load releases its scene's arena
// inside the load either way (a few blocks); what `free:1` adds for it is waiting for the worker
// that frees nlohmann::json documents (none for a scene file the fast parser takes).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/content/ArenaJson.h"
#include "platform/content/Book.h"
#include "platform/content/JsonText.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "support/Ratios.h"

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
    const bool countFree = state.range(0) != 0;
    Log::SetStderr(false);
    Engine engine;
    SceneManager::OpenBook(Book::Open(BookFolder()));
    for (auto _ : state) {
        if (!SceneManager::LoadScene("Big")) state.SkipWithError("load failed");
        if (countFree) SceneBuilder::WaitForReleasedDocuments();
        state.PauseTiming();
        SceneBuilder::WaitForReleasedDocuments();
        SceneManager::LoadScene("Empty");          // unloading the big scene is not what is measured
        SceneBuilder::WaitForReleasedDocuments();  // as between two loads of a real run
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene5000)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Destroys `document` inside the timer or outside it.
template <class T>
void Free(benchmark::State& state, T& document) {
    if (state.range(0) != 0) {
        T().swap(document);
        return;
    }
    state.PauseTiming();
    T().swap(document);
    state.ResumeTiming();
}

void BM_ParseJsonOnly(benchmark::State& state) {
    for (auto _ : state) {
        std::ifstream f(BookFolder() + "/scenes/Big.scene.json");
        std::stringstream t;
        t << f.rdbuf();
        auto j = json::parse(t.str());
        benchmark::DoNotOptimize(j);
        Free(state, j);
    }
}
BENCHMARK(BM_ParseJsonOnly)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The load's own reading of the file: simdjson's parse, then the arena document made from it.
void BM_ReadSceneDocument(benchmark::State& state) {
    const std::string path = BookFolder() + "/scenes/Big.scene.json";
    for (auto _ : state) {
        std::optional<SceneDocument> d = SceneDocument::Read(path, "scenes/Big.scene.json");
        benchmark::DoNotOptimize(d);
        Free(state, d);
    }
}
BENCHMARK(BM_ReadSceneDocument)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Other content files: simdjson's parse, then the nlohmann::json made from it.
void BM_ReadJsonFile(benchmark::State& state) {
    const std::string path = BookFolder() + "/scenes/Big.scene.json";
    for (auto _ : state) {
        auto j = ReadJsonFile(path, "scenes/Big.scene.json");
        benchmark::DoNotOptimize(j);
        Free(state, j);
    }
}
BENCHMARK(BM_ReadJsonFile)->ArgName("free")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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

// What the scene's document takes: the arena's blocks, against the heap a nlohmann::json of it
// holds (its blocks and their headers).
void PrintDocumentSizes() {
    const std::string path = BookFolder() + "/scenes/Big.scene.json";
    const std::string text = ReadJsonFileText(path, "scenes/Big.scene.json");
    ArenaDocument arena;
    if (!arena.TryParse(text.data(), text.size(), text.capacity())) return;
    const size_t before = mallinfo2().uordblks;
    json j = ParseJsonText(text);
    const size_t heap = mallinfo2().uordblks - before;
    std::printf("scene document: %.1f MB in its arena, %.1f MB of heap as nlohmann::json (file %.1f MB)\n",
                arena.bytesReserved() / 1e6, heap / 1e6, text.size() / 1e6);
}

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
    std::vector<arbook::bench::RatioReporter::Ratio> ratios;
    for (auto [free, how] : {std::pair{"1", "free counted on both"}, std::pair{"0", "free on neither"}}) {
        const std::string load = std::string("BM_LoadScene5000/free:") + free;
        const std::string read = std::string("BM_ReadSceneDocument/free:") + free;
        const std::string json = std::string("BM_ReadJsonFile/free:") + free;
        const std::string parse = std::string("BM_ParseJsonOnly/free:") + free;
        ratios.push_back({std::string("scene load / JSON parse alone, ") + how, load, parse});
        ratios.push_back({std::string("scene load / its file read, ") + how, load, read});
        ratios.push_back({std::string("load's file read / JSON parse alone, ") + how, read, parse});
        ratios.push_back(
            {std::string("content file read as nlohmann::json / JSON parse alone, ") + how, json, parse});
    }
    ratios.push_back({"scene load (free on its worker) / same objects made in code",
                      "BM_LoadScene5000/free:0", "BM_CoreObjects5000"});
    arbook::bench::RatioReporter reporter(ratios);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    for (const char* name : {"BM_LoadScene5000/free:0", "BM_LoadScene5000/free:1"})
        if (const double t = reporter.Time(name); t > 0)
            std::printf("%s: %.1f ms (goal < 20 ms)\n", name, t * 1e3);
    PrintDocumentSizes();
    fs::remove_all(BookFolder());
    benchmark::Shutdown();
}
