// The 360 video scene's work against FFmpeg alone, in one run:
//
// BM_Video360/sphere: the demo book's 1920x960 equirectangular H.264 clip (12 s at 30 fps) played
// through the video player onto the inside-out sphere and drawn at 1280x720 on GLES (headless EGL;
// llvmpipe where there is no GPU), one engine frame a video frame, each frame waited for on the
// GPU; against BM_Video360/decode_only: libavcodec decoding the same file in the same program with
// the same codec threads (no conversion, no upload, no drawing). Counters: fps of each, and
// ours_over_decode, the time ratio of the two (measured in the same iteration).
//
// BM_Video360/draw_only: the same sphere and view with a still 1920x960 picture, the floor of the
// drawing alone (not a peer).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioService.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/Camera.h"
#include "platform/render/EquirectangularSphere.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/GlesDevice.h"

namespace arbook {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
const std::string kClip = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/video360/cube360.mp4";

// libavcodec alone: every packet of the file's picture stream read and every frame decoded.
int64_t DecodeAlone(const std::string& path) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("open " + path);
    avformat_find_stream_info(fmt, nullptr);
    const int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(fmt->streams[vs]->codecpar->codec_id);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(c, fmt->streams[vs]->codecpar);
    c->thread_count = VideoCodecThreads();  // as many as the player's decoder takes
    c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    avcodec_open2(c, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t frames = 0;
    auto drain = [&] {
        while (avcodec_receive_frame(c, frame) == 0) {
            ++frames;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == vs && avcodec_send_packet(c, pkt) >= 0) drain();
        av_packet_unref(pkt);
    }
    avcodec_send_packet(c, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&c);
    avformat_close_input(&fmt);
    return frames;
}

// A camera inside the sphere, looking a little right of and above ahead, as a child in the scene.
struct SphereScene {
    Engine engine;
    Material material{"Unlit/Texture"};
    VideoPlayer* player = nullptr;

    SphereScene() {
        engine.CreateScene("360");
        engine.Service<AudioService>().UseOfflineOutput(48000);
        auto* cam = SceneObject::Create("Camera")->AddComponent<Camera>();
        cam->fieldOfView = 60;
        cam->transform()->set_eulerAngles(Vec3(-10, 30, 0));
        SceneObject* sphere = SceneObject::Create("Sphere");
        sphere->transform()->set_localScale(Vec3(40));
        sphere->AddComponent<MeshRenderer>()->set_sharedMaterial(&material);
        sphere->AddComponent<EquirectangularSphere>();
        player = sphere->AddComponent<VideoPlayer>();
        player->playOnAwake = false;
        player->renderMode = VideoRenderMode::MaterialOverride;
        player->audioOutputMode = VideoAudioOutputMode::None;
    }
    void Step(double dt) {
        engine.Step(dt);
        std::vector<uint8_t> one;
        Graphics::device().ReadPixels(0, kWidth, kHeight, {0, 0, 1, 1}, one);  // waits for the GPU
    }
    // The clip from its start to its end; the frames shown.
    int64_t PlayThrough(const std::string& path) {
        player->set_url(path);
        player->Prepare();
        Step(1.0 / 60);
        if (!player->isPrepared()) throw std::runtime_error("the player did not prepare " + path);
        const double dt = 1.0 / player->frameRate();
        player->Play();
        int64_t frames = 1, last = player->frame();
        while (player->isPlaying()) {
            Step(dt);
            if (player->frame() != last) ++frames, last = player->frame();
        }
        return frames;
    }
};

struct Gles {
    Gles() {
        Log::SetStderr(false);
        Screen::SetResolution(kWidth, kHeight);
        device = GlesDevice::CreateHeadless();
        Graphics::SetDevice(device);
    }
    ~Gles() { Graphics::SetDevice(nullptr); }
    std::shared_ptr<GlesDevice> device;
};

// What the run measured, for the summary line.
double sphereFps = 0, decodeFps = 0, ratio = 0, drawFps = 0;

void BM_Video360(benchmark::State& state) {
    Gles gles;
    double ours = 0, decode = 0;
    int64_t ourFrames = 0, decodedFrames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        decodedFrames = DecodeAlone(kClip);
        const double d = std::chrono::duration<double>(Clock::now() - t0).count();
        SphereScene scene;
        t0 = Clock::now();
        ourFrames = scene.PlayThrough(kClip);
        const double o = std::chrono::duration<double>(Clock::now() - t0).count();
        ours += o;
        decode += d;
        state.SetIterationTime(o);
    }
    state.counters["frames"] = double(ourFrames);
    state.counters["decoded_frames"] = double(decodedFrames);
    state.counters["sphere_fps"] = double(ourFrames) * double(state.iterations()) / ours;
    state.counters["decode_only_fps"] = double(decodedFrames) * double(state.iterations()) / decode;
    state.counters["ours_over_decode"] = (ours / double(ourFrames)) / (decode / double(decodedFrames));
    sphereFps = state.counters["sphere_fps"];
    decodeFps = state.counters["decode_only_fps"];
    ratio = state.counters["ours_over_decode"];
}
BENCHMARK(BM_Video360)
    ->Name("BM_Video360/sphere_vs_decode_only")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

void BM_Video360DrawOnly(benchmark::State& state) {
    Gles gles;
    SphereScene scene;
    Texture2D still(1920, 960, TextureFormat::RGBA32, false, "still");
    std::vector<Color32> pixels(size_t(1920) * 960);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = Color32{uint8_t(i * 7), uint8_t(i / 1920), 90, 255};
    still.SetPixels32(pixels);
    still.Apply(false);
    scene.material.set_mainTexture(&still);
    for (int i = 0; i < 10; ++i) scene.Step(1.0 / 30);
    const auto t0 = Clock::now();
    for (auto _ : state) scene.Step(1.0 / 30);
    drawFps = double(state.iterations()) / std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["fps"] = drawFps;
}
BENCHMARK(BM_Video360DrawOnly)
    ->Name("BM_Video360/draw_only_floor")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace arbook

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (arbook::sphereFps > 0)
        std::printf(
            "360 video, 1920x960 H.264 on the sphere at 1280x720: %.1f fps; libavcodec decoding it alone: "
            "%.1f fps; time a frame, ours over decode alone: %.2fx\n",
            arbook::sphereFps, arbook::decodeFps, arbook::ratio);
    if (arbook::drawFps > 0)
        std::printf("drawing the sphere alone with a still picture (floor): %.1f fps\n", arbook::drawFps);
    benchmark::Shutdown();
    return 0;
}
