// The video player against FFmpeg alone.
//
// BM_DecodeAndUpload720p: a 10 s 1280x720 H.264 clip played to its end on the engine clock, one
// engine frame a video frame, every picture uploaded to an OpenGL ES texture (headless EGL),
// against libavcodec decoding the same file in the same program with the same codec threads
// (no conversion, no upload). Counter ours_over_ffmpeg: the goal is at most 1.25.
//
// BM_TenMinuteClipMemory: resident memory while a 10-minute clip with sound plays, its largest
// value against its value one second in (goal: at most 1.10), for the player and for
// libavcodec decoding the same file; each measured in a process of its own.
//
// The clips are made with ffmpeg on first use, into $ARBOOK_BENCH_DATA (default
// /tmp/arbook-bench-data).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/media/AudioService.h"
#include "platform/media/video/VideoDecoder.h"
#include "platform/media/video/VideoPlayer.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"

namespace arbook {
namespace {

using Clock = std::chrono::steady_clock;

std::string DataDir() {
    const char* env = std::getenv("ARBOOK_BENCH_DATA");
    std::string dir = env && *env ? env : "/tmp/arbook-bench-data";
    std::filesystem::create_directories(dir);
    return dir;
}

// `name` in the data folder, made by `ffmpeg <args> <file>` when missing.
std::string Clip(const std::string& name, const std::string& args) {
    const std::string path = DataDir() + "/" + name;
    if (std::filesystem::exists(path)) return path;
    const std::string tmp = path + ".part.mp4";
    const std::string cmd = "ffmpeg -v error -y " + args + " '" + tmp + "'";
    std::fprintf(stderr, "making %s ...\n", path.c_str());
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("ffmpeg could not make " + path);
    std::filesystem::rename(tmp, path);
    return path;
}

std::string Clip720() {
    return Clip(
        "h264-1280x720-10s.mp4",
        "-f lavfi -i testsrc2=s=1280x720:r=30:d=10 -c:v libx264 -preset medium -crf 23 -pix_fmt yuv420p");
}

std::string ClipTenMinutes() {
    return Clip("h264-480x270-600s-aac.mp4",
                "-f lavfi -i testsrc2=s=480x270:r=15:d=600 -f lavfi -i sine=f=440:r=48000:d=600 "
                "-c:v libx264 -preset veryfast -crf 28 -pix_fmt yuv420p -c:a aac -b:a 64k -shortest");
}

long ResidentKiB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The same codec threads as the player's decoder.
int CodecThreads() { return VideoCodecThreads(); }

// libavcodec alone: every packet of the file read and every frame of its streams decoded.
// `perSecond` is called with the video time after each decoded second of picture.
template <class F>
int64_t FfmpegDecode(const std::string& path, bool withAudio, F perSecond) {
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0)
        throw std::runtime_error("open " + path);
    avformat_find_stream_info(fmt, nullptr);
    const int vs = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int as = withAudio ? av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) : -1;
    auto open = [&](int s) -> AVCodecContext* {
        if (s < 0) return nullptr;
        const AVCodec* codec = avcodec_find_decoder(fmt->streams[s]->codecpar->codec_id);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(c, fmt->streams[s]->codecpar);
        if (s == vs) {
            c->thread_count = CodecThreads();
            c->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        avcodec_open2(c, codec, nullptr);
        return c;
    };
    AVCodecContext* video = open(vs);
    AVCodecContext* audio = open(as);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double fps = av_q2d(fmt->streams[vs]->avg_frame_rate);
    int64_t frames = 0;
    auto drain = [&](AVCodecContext* c) {
        while (avcodec_receive_frame(c, frame) == 0) {
            if (c == video && ++frames % static_cast<int64_t>(fps) == 0) perSecond(frames / fps);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, pkt) >= 0) {
        AVCodecContext* c = pkt->stream_index == vs ? video : pkt->stream_index == as ? audio : nullptr;
        if (c && avcodec_send_packet(c, pkt) >= 0) drain(c);
        av_packet_unref(pkt);
    }
    for (AVCodecContext* c : {video, audio})
        if (c) {
            avcodec_send_packet(c, nullptr);
            drain(c);
        }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&fmt);
    return frames;
}

// The player on the engine clock, one step a frame, to the end of the clip. `eachFrame` runs
// after every step.
template <class F>
int64_t PlayThrough(const std::string& path, bool withAudio, F eachFrame) {
    Engine engine;
    engine.CreateScene("Bench");
    engine.Service<AudioService>().UseOfflineOutput(48000);
    auto* p = SceneObject::Create("Screen")->AddComponent<VideoPlayer>();
    p->playOnAwake = false;
    p->renderMode = VideoRenderMode::APIOnly;
    p->audioOutputMode = withAudio ? VideoAudioOutputMode::Direct : VideoAudioOutputMode::None;
    p->set_url(path);
    p->Prepare();
    engine.Step(1.0 / 60);
    if (!p->isPrepared()) throw std::runtime_error("the player did not prepare " + path);
    const double dt = 1.0 / p->frameRate();
    p->Play();
    int64_t frames = 1, last = p->frame();
    while (p->isPlaying()) {
        engine.Step(dt);
        if (p->frame() != last) ++frames, last = p->frame();
        eachFrame(*p);
    }
    return frames;
}

void BM_DecodeAndUpload720p(benchmark::State& state) {
    Log::SetStderr(false);
    const std::string path = Clip720();
    Screen::SetResolution(64, 64);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    double ours = 0, peer = 0;
    int64_t ourFrames = 0, peerFrames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        peerFrames = FfmpegDecode(path, false, [](double) {});
        const double p = std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        ourFrames = PlayThrough(path, false, [](VideoPlayer& player) {
            if (Texture* t = player.texture()) t->PrepareForDraw();  // the upload
        });
        const double o = std::chrono::duration<double>(Clock::now() - t0).count();
        ours += o;
        peer += p;
        state.SetIterationTime(o);
    }
    Graphics::SetDevice(nullptr);
    state.counters["frames"] = static_cast<double>(ourFrames);
    state.counters["peer_frames"] = static_cast<double>(peerFrames);
    state.counters["ours_ms_per_frame"] =
        1000.0 * ours / state.iterations() / std::max<int64_t>(1, ourFrames);
    state.counters["ffmpeg_ms_per_frame"] =
        1000.0 * peer / state.iterations() / std::max<int64_t>(1, peerFrames);
    state.counters["ours_over_ffmpeg"] = ours / peer;
}
BENCHMARK(BM_DecodeAndUpload720p)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Runs `measure` in a child process (a heap of its own) and returns the two numbers it reports.
template <class F>
std::pair<double, double> InChild(F measure) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const auto [a, b] = measure();
        const double out[2] = {a, b};
        if (write(fds[1], out, sizeof out) != sizeof out) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    double in[2] = {0, 0};
    const bool ok = read(fds[0], in, sizeof in) == sizeof in;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the measuring process failed");
    return {in[0], in[1]};
}

void BM_TenMinuteClipMemory(benchmark::State& state) {
    Log::SetStderr(false);
    const std::string path = ClipTenMinutes();
    std::pair<double, double> ours, peer;  // resident KiB at one second, and the most after
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ours = InChild([&] {
            double first = 0, most = 0;
            PlayThrough(path, true, [&](VideoPlayer& p) {
                if (first == 0 && p.time() >= 1.0) first = static_cast<double>(ResidentKiB());
                if (first > 0) most = std::max(most, static_cast<double>(ResidentKiB()));
            });
            return std::pair{first, most};
        });
        peer = InChild([&] {
            double first = 0, most = 0;
            FfmpegDecode(path, true, [&](double t) {
                const double rss = static_cast<double>(ResidentKiB());
                if (first == 0 && t >= 1.0) first = rss;
                most = std::max(most, rss);
            });
            return std::pair{first, most};
        });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    state.counters["ours_first_MiB"] = ours.first / 1024;
    state.counters["ours_most_MiB"] = ours.second / 1024;
    state.counters["ours_most_over_first"] = ours.second / ours.first;
    state.counters["ffmpeg_first_MiB"] = peer.first / 1024;
    state.counters["ffmpeg_most_MiB"] = peer.second / 1024;
    state.counters["ffmpeg_most_over_first"] = peer.second / peer.first;
}
BENCHMARK(BM_TenMinuteClipMemory)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace
}  // namespace arbook

BENCHMARK_MAIN();
