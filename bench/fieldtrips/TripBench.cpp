// The demo book's field trips on llvmpipe at 1280x720 in mono mode: each trip's scene load (from
// a fresh engine to its first frame: models, terrains, textures and templates read and uploaded),
// and its average frame two ways: drawn (the frame logic, the draw lists and the GPU, waited for),
// and with the null device (the frame logic: scripts, timelines, particles, animation, physics,
// and the draw lists, no GPU). The drawing's share is the difference, printed per trip; the drawn
// runs' CPU column is the main thread's (logic, draw lists and GL calls), the rest of their real
// time is llvmpipe's rasterising threads. Pin it to a few cores: taskset -c 4-7.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/GyroscopeService.h"
#include "platform/device/XRSettings.h"
#include "platform/media/AudioService.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"
#include "platform/render/null/NullRenderDevice.h"
#include "vr/XRHelper.h"

namespace arbook {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
// Each trip's frames are timed from a busy moment: the drops falling, the lion in view, the rover
// driving, the stone tossed, the rocket lifting off in its smoke, the parachute over the Earth, the
// stars, the burst, the photos flying.
struct TripAt {
    const char* name;
    double from;  // seconds into the trip
};
constexpr TripAt kTrips[] = {{"Cave", 18},    {"Safari", 4},       {"Mars", 10},
                             {"Moon", 5},     {"Launch", 31},      {"Descent", 14},
                             {"NightSky", 2}, {"Starburst", 17.5}, {"Gallery", 5}};
constexpr int kFrames = 180;  // three seconds of the trip, drawn or not

struct Trip {
    std::unique_ptr<Engine> engine;
    bool gpu;

    Trip(const std::string& name, bool gpu) : gpu(gpu) {
        Log::SetStderr(false);
        Screen::SetResolution(kWidth, kHeight);
        DeviceInfo::Reset();
        DeviceInfo::SetDisplayDensity(190, 190);
        Input::Reset();
        XRSettings::Reset();
        XRHelper::SetStereoMode(false);
        XRHelper::SetMixedMode(false);
        engine = std::make_unique<Engine>();
        const std::string book = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
        SceneManager::OpenBook(Book::Open(book));
        engine->Service<AudioService>().LoadBook(book);
        engine->Service<GyroscopeService>().UseHeadPath(HeadPath());
        if (!SceneManager::LoadScene(name)) std::fprintf(stderr, "the %s scene did not load\n", name.c_str());
        Step();
    }
    ~Trip() {
        engine.reset();
        Log::SetStderr(true);
    }
    void Step() {
        engine->Step(1.0 / 60.0);
        if (!gpu) return;
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the GPU
    }
};

std::string Active() {
    Scene* s = SceneManager::GetActiveScene();
    return s ? s->name() : "";
}

std::shared_ptr<RenderDevice> Device(bool gpu) {
    if (gpu) return GlesDevice::CreateHeadless();
    return std::make_shared<NullRenderDevice>();
}

void BM_TripLoad(benchmark::State& state, std::string name) {
    Graphics::SetDevice(Device(true));
    for (auto _ : state) {
        Trip trip(name, true);
        if (Active() != name) state.SkipWithError("the trip did not load");
        state.PauseTiming();
        trip.engine.reset();
        state.ResumeTiming();
    }
    Graphics::SetDevice(nullptr);
}

// The same frames of the trip drawn and not, as it plays with the head ahead; a trip that ends on
// its own before the bench does is an error, not a faster figure.
void BM_TripFrame(benchmark::State& state, std::string name, double from, bool gpu) {
    Graphics::SetDevice(Device(gpu));
    {
        Trip trip(name, gpu);
        for (int i = 0; i < int(from * 60); ++i) trip.Step();
        for (auto _ : state) trip.Step();
        if (Active() != name) state.SkipWithError("the trip ended during the bench");
        // The same work drawn or not: the particles alive at the end, in both.
        int particles = 0;
        for (ParticleSystem* p : trip.engine->FindObjectsOfType<ParticleSystem>())
            particles += p->particleCount();
        state.counters["particles"] = particles;
    }
    Graphics::SetDevice(nullptr);
}

std::map<std::string, double> g_seconds;

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
                g_seconds[r.run_name.str()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    using namespace arbook;
    for (const auto& [t, from] : kTrips) {
        benchmark::RegisterBenchmark((std::string("TripLoad/") + t).c_str(), BM_TripLoad, std::string(t))
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("TripFrame1280x720/") + t + "/drawn").c_str(), BM_TripFrame,
                                     std::string(t), from, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kFrames);
        benchmark::RegisterBenchmark((std::string("TripFrame1280x720/") + t + "/logic").c_str(), BM_TripFrame,
                                     std::string(t), from, false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(kFrames);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-10s %8s %10s %10s %10s %10s  (frames from the second given, %d of them)\n", "trip",
                "from s", "load ms", "frame ms", "logic ms", "drawing ms", kFrames);
    for (const auto& [t, from] : kTrips) {
        const std::string frame = std::string("TripFrame1280x720/") + t;
        auto get = [](const std::string& k) { return g_seconds.count(k) ? g_seconds[k] : -1.0; };  // in ms
        const double load = get(std::string("TripLoad/") + t + "/iterations:3/real_time");
        const double drawn = get(frame + "/drawn/iterations:" + std::to_string(kFrames) + "/real_time");
        const double logic = get(frame + "/logic/iterations:" + std::to_string(kFrames) + "/real_time");
        std::printf("%-10s %8.1f %10.1f %10.2f %10.2f %10.2f\n", t, from, load, drawn, logic,
                    drawn >= 0 && logic >= 0 ? drawn - logic : -1);
    }
    benchmark::Shutdown();
    return 0;
}
