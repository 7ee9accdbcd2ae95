// A 1280x720 frame of the demo book's Neptune scene on llvmpipe: through the headset's two eyes
// and the viewer's lens, through the two eyes without the lens (mixed mode), and with the one
// camera of mono mode, the peer; and the lens pass alone: all it draws in a headset frame (both
// eyes' pictures laid on the screen through the polynomial, black beyond them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/GyroscopeService.h"
#include "platform/device/XRSettings.h"
#include "platform/media/AudioService.h"
#include "platform/render/Graphics.h"
#include "platform/render/LensDistortionPass.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gles/GlesDevice.h"
#include "vr/VRManager.h"
#include "vr/XRHelper.h"

namespace arbook {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

enum class Mode { Mono, Mixed, Headset };

struct NeptuneScene {
    std::unique_ptr<Engine> engine;

    // At 190 dpi the eyes take the headset's 5.25 x 2.375 inches of the screen, as in the demo;
    // at 401 dpi (a 4.5-inch phone) they fill each half, as many pixels as the mono frame.
    explicit NeptuneScene(Mode mode, float dpi = 190) {
        Log::SetStderr(false);
        Screen::SetResolution(kWidth, kHeight);
        DeviceInfo::Reset();
        DeviceInfo::SetDisplayDensity(dpi, dpi);
        Input::Reset();
        XRSettings::Reset();
        XRHelper::SetStereoMode(mode != Mode::Mono);
        XRHelper::SetMixedMode(mode == Mode::Mixed);
        engine = std::make_unique<Engine>();
        const std::string book = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
        SceneManager::OpenBook(Book::Open(book));
        engine->Service<AudioService>().LoadBook(book);
        engine->Service<GyroscopeService>().UseHeadPath(HeadPath());
        if (!SceneManager::LoadScene("Neptune")) std::fprintf(stderr, "the Neptune scene did not load\n");
        // The tour plays on, but the bench stays in the scene.
        for (int i = 0; i < 120; ++i) Step();
        if (auto* manager = engine->FindObjectOfType<VRManager>()) manager->timeAfterVO = -1;
    }
    ~NeptuneScene() {
        engine.reset();
        Log::SetStderr(true);
    }
    void Step() {
        engine->Step(1.0 / 60.0);
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the GPU
    }
};

double g_lensShare = -1, g_aloneShare = -1;  // the side-by-side shares of the lens pass, medians
std::map<std::string, double> g_seconds;     // per iteration (in the benchmarks' unit, ms), for the ratios

void BM_NeptuneFrame(benchmark::State& state, Mode mode, float dpi) {
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    {
        NeptuneScene scene(mode, dpi);
        const bool lens = LensDistortionPass::Of(*scene.engine).active();
        if (lens != (mode == Mode::Headset)) state.SkipWithError("the lens is not where the mode puts it");
        for (auto _ : state) scene.Step();
        state.counters["draws/frame"] = double(device->drawCalls()) / double(state.iterations() + 121);
    }
    Graphics::SetDevice(nullptr);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_NeptuneFrame, headset, Mode::Headset, 190.0f)
    ->Name("NeptuneFrame1280x720/headset_stereo_lens")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NeptuneFrame, headset_full, Mode::Headset, 401.0f)
    ->Name("NeptuneFrame1280x720/headset_stereo_lens_full_halves")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NeptuneFrame, mixed, Mode::Mixed, 190.0f)
    ->Name("NeptuneFrame1280x720/mixed_stereo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_NeptuneFrame, mono, Mode::Mono, 190.0f)
    ->Name("NeptuneFrame1280x720/mono_peer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The lens pass of a headset frame on its own, like for like with its share of that frame: every
// draw it adds to the frame (each eye's quad through the polynomial over the eye's last
// picture), in one overlay view as the frame draws them, and the frame's wait for the GPU. The
// eyes' own drawing into their pictures is the eyes' work, as in mixed mode, not the lens's.
// Each iteration draws one headset frame, then one with the pass's draws left out of the frame,
// then the pass alone, so that the shares are taken side by side on a loaded machine:
// "lens_share", what the pass adds to the frame (with less without) over the frame with it, and
// "alone_share", the pass drawn on its own over that frame.
void BM_LensPass(benchmark::State& state) {
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    {
        NeptuneScene scene(Mode::Headset);
        auto& pass = LensDistortionPass::Of(*scene.engine);
        ViewDraw overlay;
        overlay.cameraName = "Overlay";
        overlay.projection = glm::ortho(0.0f, float(kWidth), 0.0f, float(kHeight), -1000.0f, 1000.0f);
        overlay.targetWidth = kWidth;
        overlay.targetHeight = kHeight;
        overlay.viewport = {0, 0, kWidth, kHeight};
        overlay.clearFlags = CameraClearFlags::Nothing;
        pass.EyeDraws(overlay.items);
        if (overlay.items.size() != 2) state.SkipWithError("the eyes have no pictures");
        std::vector<uint8_t> one;
        using Clock = std::chrono::steady_clock;
        auto& rs = scene.engine->Service<RenderSystem>();
        const auto seconds = [](Clock::time_point a, Clock::time_point b) {
            return std::chrono::duration<double>(b - a).count();
        };
        double with = 0, without = 0, alone = 0;
        for (auto _ : state) {
            const auto t0 = Clock::now();
            scene.Step();
            const auto t1 = Clock::now();
            rs.RemoveDrawSource(&pass);
            scene.Step();
            rs.AddDrawSource(&pass, /*beforeOthers=*/true);
            const auto t2 = Clock::now();
            device->DrawView(overlay);
            device->ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);
            const auto t3 = Clock::now();
            with += seconds(t0, t1);
            without += seconds(t1, t2);
            alone += seconds(t2, t3);
            state.SetIterationTime(seconds(t2, t3));
        }
        if (with > 0) {
            state.counters["lens_share"] = (with - without) / with;
            state.counters["alone_share"] = alone / with;
            state.counters["frame_ms"] = 1e3 * with / double(state.iterations());
        }
    }
    Graphics::SetDevice(nullptr);
}
BENCHMARK(BM_LensPass)->Name("LensPass1280x720/both_eyes")->Unit(benchmark::kMillisecond)->UseManualTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                g_seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                g_seconds[r.run_name.str()] = r.GetAdjustedRealTime();
                if (auto it = r.counters.find("lens_share"); it != r.counters.end()) g_lensShare = it->second;
                if (auto it = r.counters.find("alone_share"); it != r.counters.end())
                    g_aloneShare = it->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatio(const char* what, const std::string& a, const std::string& b, const char* goal) {
    if (g_seconds.count(a) && g_seconds.count(b) && g_seconds[b] > 0)
        std::printf("%s: %s takes %.2fx the time of %s (%s)\n", what, a.c_str(), g_seconds[a] / g_seconds[b],
                    b.c_str(), goal);
}

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    arbook::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string frame = "NeptuneFrame1280x720/";
    arbook::PrintRatio("stereo", frame + "headset_stereo_lens/real_time", frame + "mono_peer/real_time",
                       "goal: at most 2.2x");
    arbook::PrintRatio("stereo, eyes filling the halves", frame + "headset_stereo_lens_full_halves/real_time",
                       frame + "mono_peer/real_time", "goal: at most 2.2x");
    arbook::PrintRatio("stereo without the lens", frame + "mixed_stereo/real_time",
                       frame + "mono_peer/real_time", "for reference");
    if (arbook::g_lensShare > -1)
        std::printf(
            "lens pass: adds %.2fx of the headset frame to it, side by side (goal: at most 0.15x); "
            "drawn alone after a frame, %.2fx\n",
            arbook::g_lensShare, arbook::g_aloneShare);
    // Not the lens's cost: mixed mode's eyes clear their part of the screen, which a software
    // rasteriser pays as a full draw, where the headset's eyes clear whole pictures.
    auto& s = arbook::g_seconds;
    const std::string headset = frame + "headset_stereo_lens/real_time",
                      mixed = frame + "mixed_stereo/real_time";
    if (s.count(headset) && s.count(mixed) && s[headset] > 0)
        std::printf("headset frame minus mixed frame: %.2f ms, %.2fx the headset frame (for reference)\n",
                    s[headset] - s[mixed], (s[headset] - s[mixed]) / s[headset]);
    benchmark::Shutdown();
    return 0;
}
