/*
 * Decodes a video file on a worker thread and hands pictures and stereo sound to readers through
 * two queues guarded by mutex_. Run opens the file, then alternates picture and sound steps while
 * queue_ and audio_ have room; readers take from them with Front, PopFront and ReadAudio. The
 * condition variable produced_ wakes readers and consumed_ wakes the worker. Seek only posts a
 * request that the worker picks up between steps, and does not empty queue_, so readers tell old
 * items from new by their serial.
 */
#include "platform/media/video/VideoDecoder.h"

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/media/FfmpegSupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace arbook {

namespace {

// Larger pictures are refused: eight of them would not fit a phone's memory.
constexpr int kMaxSide = 8192;
// The frame queue holds at most this many frames, and fewer of large ones, so that it stays
// within kQueueBytes (but never below two, which keeps the worker a frame ahead).
constexpr size_t kMaxQueued = 8;
constexpr size_t kQueueBytes = size_t(64) << 20;
// Sound is decoded this far ahead of what the mixer has read.
constexpr double kAudioAheadSeconds = 1.0;
// Packets that fail to decode before any picture has: past this the stream is taken as one
// this FFmpeg cannot decode.
constexpr int kMaxBadPacketsBeforePicture = 64;
constexpr int kMaxCodecThreads = 4;
// Two times closer than this are the same instant (engine time sums rounding).
constexpr double kTimeEpsilon = 1e-6;

using namespace ffmpeg;

// Pictures decode on a few threads; sound on one.
std::string OpenStreamCodec(AVFormatContext* fmt, int stream, CodecPtr& out) {
    return OpenCodec(fmt, stream, out, [](AVCodecContext& c) {
        if (c.codec_type != AVMEDIA_TYPE_VIDEO) return;
        c.thread_count = VideoCodecThreads();
        c.thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    });
}

double Seconds(int64_t ts, AVRational tb) { return static_cast<double>(ts) * av_q2d(tb); }

// Pictures that do not say which matrix they use: HD ones are taken as BT.709, the rest BT.601.
YuvColorMatrix ColorMatrixOf(const AVFrame& f) {
    return f.colorspace == AVCOL_SPC_BT709 || (f.colorspace == AVCOL_SPC_UNSPECIFIED && f.height >= 720)
               ? YuvColorMatrix::Bt709
               : YuvColorMatrix::Bt601;
}

// Whether `f` is drawn from its own planes (8-bit planar Y'CbCr), and where they are.
bool KeepPlanar(const AVFrame& f, YuvFrame& out) {
    // These are the chroma shifts: 4:2:0 halves both directions, 4:2:2 only the width, 4:4:4
    // neither. The YUVJ formats are full range by definition, whatever color_range says.
    int sx = 0, sy = 0;
    bool full = f.color_range == AVCOL_RANGE_JPEG;
    switch (f.format) {
        case AV_PIX_FMT_YUVJ420P:
            full = true;
            [[fallthrough]];
        case AV_PIX_FMT_YUV420P:
            sx = sy = 1;
            break;
        case AV_PIX_FMT_YUVJ422P:
            full = true;
            [[fallthrough]];
        case AV_PIX_FMT_YUV422P:
            sx = 1;
            break;
        case AV_PIX_FMT_YUVJ444P:
            full = true;
            [[fallthrough]];
        case AV_PIX_FMT_YUV444P:
            break;
        default:
            return false;
    }
    // A missing plane or a stride that is not positive sends the picture down the RGBA conversion
    // path instead.
    for (int i = 0; i < 3; ++i)
        if (!f.data[i] || f.linesize[i] <= 0) return false;
    out.width = f.width;
    out.height = f.height;
    // The shift rounds up, so a 4:2:0 picture 5 pixels wide has 3 chroma columns rather than 2.
    out.chromaWidth = AV_CEIL_RSHIFT(f.width, sx);
    out.chromaHeight = AV_CEIL_RSHIFT(f.height, sy);
    for (int i = 0; i < 3; ++i) {
        // The planes are borrowed, not copied: they stay valid only while a reference to the
        // frame's buffers is held. The convert step in Run therefore moves that reference into the
        // queue item.
        out.planes[i] = f.data[i];
        out.strides[i] = f.linesize[i];
    }
    out.matrix = ColorMatrixOf(f);
    out.fullRange = full;
    return true;
}

// Fills the gaps in what a container states by deriving length, frame count and rate from each
// other. The order matters, since the count may rest on the length found just before it, and the
// last two steps only run for values still unknown.
void FillInfo(AVFormatContext* fmt, int vs, int as, VideoInfo& info) {
    const AVStream* st = fmt->streams[vs];
    info.width = st->codecpar->width;
    info.height = st->codecpar->height;
    AVRational rate =
        st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? st->avg_frame_rate : st->r_frame_rate;
    info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
        info.length = Seconds(st->duration, st->time_base);
    else if (fmt->duration > 0 && fmt->duration != AV_NOPTS_VALUE)
        info.length = static_cast<double>(fmt->duration) / AV_TIME_BASE;
    // A stated count wins over a computed one. Without it, 10 seconds at 29.97 frames a second
    // gives 299.7, rounded to 300.
    if (st->nb_frames > 0)
        info.frameCount = st->nb_frames;
    else if (info.length > 0 && info.frameRate > 0)
        info.frameCount = std::llround(info.length * info.frameRate);
    if (info.length <= 0 && info.frameCount > 0 && info.frameRate > 0)
        info.length = info.frameCount / info.frameRate;
    if (info.frameRate <= 0 && info.length > 0 && info.frameCount > 0)
        info.frameRate = info.frameCount / info.length;
    const char* name = avcodec_get_name(st->codecpar->codec_id);
    info.codec = name ? name : "";
    // Only the chosen sound stream is described, so a file with several still reports one track.
    if (as >= 0) {
        const AVCodecParameters* a = fmt->streams[as]->codecpar;
        info.audioTracks = 1;
        info.audioChannels = a->ch_layout.nb_channels;
        info.audioSampleRate = a->sample_rate;
    }
}

// Like the other checks here, returns the reason as text, and an empty string when there is
// nothing to object to.
std::string CheckSize(const VideoInfo& info) {
    if (info.width <= 0 || info.height <= 0) return "its video has no picture size";
    if (info.width > kMaxSide || info.height > kMaxSide)
        return "its picture of " + std::to_string(info.width) + "x" + std::to_string(info.height) +
               " is larger than the limit of " + std::to_string(kMaxSide) + "x" + std::to_string(kMaxSide);
    return {};
}

// A file whose index places pictures past its end has been cut short: saying so when it opens
// beats stopping part way through.
std::string CheckComplete(AVFormatContext* fmt, int stream) {
    // Without a readable size or an index there is nothing to compare, and the file passes as
    // complete.
    if (!fmt->pb) return {};
    const int64_t size = avio_size(fmt->pb);
    if (size <= 0) return {};
    AVStream* st = fmt->streams[stream];
    const int n = avformat_index_get_entries_count(st);
    if (n <= 0) return {};
    // Only the last entry is compared with the size: one at byte 1000 of 200 bytes in a file of
    // 1100 is reported as 100 bytes past the end.
    const AVIndexEntry* last = avformat_index_get_entry(st, n - 1);
    if (last && last->pos + last->size > size)
        return "the file is cut short (its index places pictures " +
               std::to_string(last->pos + last->size - size) + " bytes past its end)";
    return {};
}

void QuietFfmpeg() {
    // FFmpeg's own lines (one per damaged packet) would flood the log; failures are reported
    // once, through ours.
    static std::once_flag once;
    // The log level is global to the process, so whichever comes first, a probe or a decoder, sets
    // it for both.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

int FindStream(AVFormatContext* fmt, AVMediaType type) {
    const AVCodec* codec = nullptr;
    // Passing a place for the codec makes FFmpeg look for a stream it can also decode. A negative
    // result means no such stream, which callers test for.
    int s = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
    if (s == AVERROR_DECODER_NOT_FOUND) {
        // The stream exists but this FFmpeg has no decoder: OpenCodec says so by name.
        s = av_find_best_stream(fmt, type, -1, -1, nullptr, 0);
    }
    return s;
}

}  // namespace

// Counts the CPUs this process may run on rather than those of the machine, so a process pinned to
// two gets two threads. The clamp also covers hardware_concurrency returning 0, which becomes 1,
// and holds a machine with twelve to kMaxCodecThreads.
int VideoCodecThreads() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0
                         ? CPU_COUNT(&set)
                         : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cpus, 1, kMaxCodecThreads);
}

// Goes through the same opening and checks as the worker in Run, so that a bad file fails here
// with a reason and not first during playback. The codec is opened only to show that it can be; it
// and the demuxer are released on return.
bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error) {
    QuietFfmpeg();
    FormatPtr fmt;
    if (error = OpenFormat(path, nullptr, fmt); !error.empty()) return false;
    const int vs = FindStream(fmt.get(), AVMEDIA_TYPE_VIDEO);
    if (vs < 0) {
        error = "no video stream";
        return false;
    }
    CodecPtr codec;
    if (error = OpenStreamCodec(fmt.get(), vs, codec); !error.empty()) return false;
    if (error = CheckComplete(fmt.get(), vs); !error.empty()) return false;
    const int as = FindStream(fmt.get(), AVMEDIA_TYPE_AUDIO);
    FillInfo(fmt.get(), vs, as, info);
    error = CheckSize(info);
    return error.empty();
}

// The worker's FFmpeg state: one demuxer for the picture and one for the sound, so each runs at
// its own pace whatever the file's interleaving.
struct VideoDecoder::Impl {
    // One demuxer with its decoder and the packet and frame they reuse. The serial tags what the
    // pipeline produces, and the picture and sound pipelines advance theirs separately as each
    // reaches the end of a pass.
    struct Pipeline {
        FormatPtr fmt;
        CodecPtr codec;
        int stream = -1;
        AVRational timeBase{1, 1};
        std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
        std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
        bool draining = false;  // the demuxer is at its end; the decoder gives what it still holds
        bool done = false;      // nothing more until a seek
        VideoSerial serial = 0;
        int badPackets = 0;

        void SeekTo(double seconds, double origin) {
            const AVStream* st = fmt->streams[stream];
            // Clip time becomes stream units after the origin is added: with a time base of 1/1024
            // and an origin of 0.5, a seek to 2 seconds gives 2560.
            int64_t ts = static_cast<int64_t>(std::floor((seconds + origin) / av_q2d(st->time_base)));
            // A stream may start before the clip's zero; going to the beginning must then aim at
            // that earlier start.
            if (seconds <= 0 && st->start_time != AV_NOPTS_VALUE) ts = std::min(ts, st->start_time);
            // The backward flag lands on a keyframe at or before the target, since decoding cannot
            // start between keyframes. What lies between is decoded and then discarded by the
            // steps in Run. If no keyframe is found, any frame is accepted.
            if (av_seek_frame(fmt.get(), stream, ts, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(fmt.get(), stream, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
            // Drops frames buffered from the old position. It is also what lets a drained decoder
            // accept packets again, so looping depends on it.
            avcodec_flush_buffers(codec.get());
            draining = false;
            done = false;
        }
    };

    Pipeline video;
    Pipeline audio;
    bool hasAudio = false;
    double origin = 0.0;     // seconds of the first picture on the file's clock: the clip's zero
    double frameStep = 0.0;  // seconds a frame, from the average rate
    // The target of a seek while pictures before it are still being skipped; negative once one has
    // been reached.
    double discardBefore = -1.0;
    double lastTime = -1.0;  // of this pass's latest picture
    // While seeking: the latest picture before the position, shown if no later one comes.
    std::unique_ptr<AVFrame, FrameFreer> held{av_frame_alloc()};
    double heldTime = 0.0;
    // Counts pictures queued, not decoded. At zero, late pictures are not dropped and the end of
    // the pass falls back on the held one.
    int64_t framesThisPass = 0;
    std::unique_ptr<SwsContext, SwsFreer> sws;
    int swsWidth = 0, swsHeight = 0, swsFormat = -1;
    std::unique_ptr<SwrContext, SwrFreer> swr;
    int swrRate = 0, swrFormat = -1;
    AVChannelLayout swrLayout{};
    int64_t nextSample = 0;  // position of the next converted sample in its pass
    // Whether nextSample has been set from a timestamp since the last seek or the start of the
    // pass; afterwards it advances by counting.
    bool sampleAnchored = false;
    double audioDiscardBefore = -1.0;
    std::vector<float> converted;

    ~Impl() { av_channel_layout_uninit(&swrLayout); }
};

// The thread starts last because Run uses impl_ and options_ straight away.
VideoDecoder::VideoDecoder(VideoDecoderOptions options) : options_(std::move(options)) {
    QuietFfmpeg();
    ++live_;
    looping_ = options_.looping;
    seekSerial_ = VideoSerialOf(0, 0);
    impl_ = std::make_unique<Impl>();
    worker_ = std::thread([this] { Run(); });
}

// Setting stop_ under the mutex keeps the worker from testing it and then falling asleep after the
// notification has gone by. The abort_ flag was handed to the demuxers, so that a read in progress
// can give up. Only after the join may impl_ go, since Run works on it without a lock.
VideoDecoder::~VideoDecoder() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    abort_ = true;
    consumed_.notify_all();
    produced_.notify_all();
    if (worker_.joinable()) worker_.join();
    impl_.reset();
    --live_;
}

// With wait set, blocks until opening has succeeded or failed, but no longer than timeout; the
// result may then still be Opening.
VideoDecoder::State VideoDecoder::state(bool wait, double timeout) const {
    std::unique_lock lock(mutex_);
    if (wait)
        produced_.wait_for(lock, std::chrono::duration<double>(timeout),
                           [this] { return state_ != State::Opening; });
    return state_;
}

std::string VideoDecoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

// The item stays owned by the queue, and the pointer holds until PopFront, since the worker only
// adds at the back. The wait also ends when no picture can come, after the final end item, a
// failure or a stop, so null does not have to mean a timeout.
VideoQueueItem* VideoDecoder::Front(bool wait, double timeout) {
    std::unique_lock lock(mutex_);
    if (wait)
        produced_.wait_for(lock, std::chrono::duration<double>(timeout), [this] {
            return !queue_.empty() || videoIdle_ || state_ == State::Failed || stop_;
        });
    return queue_.empty() ? nullptr : queue_.front().get();
}

std::unique_ptr<VideoQueueItem> VideoDecoder::PopFront() {
    std::unique_ptr<VideoQueueItem> item;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return nullptr;
        item = std::move(queue_.front());
        queue_.pop_front();
    }
    // A place in the queue is free now, and the worker may be asleep for want of one.
    consumed_.notify_all();
    return item;
}

VideoQueueItem::~VideoQueueItem() { av_frame_free(&decoded); }

// Takes back an item whose buffers are worth reusing; end items carry none and are simply
// destroyed.
void VideoDecoder::Recycle(std::unique_ptr<VideoQueueItem> item) {
    if (!item || (item->pixels.empty() && !item->decoded)) return;
    // The decoder gets its picture buffer back now, not when the item is next used.
    if (item->decoded) av_frame_unref(item->decoded);
    item->planar = false;
    std::lock_guard lock(mutex_);
    // The pool is bounded, so a capacity of 8 keeps at most 10 spare items and the rest are freed.
    if (pool_.size() < capacity_ + 2) pool_.push_back(std::move(item));
}

size_t VideoDecoder::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

size_t VideoDecoder::audioBuffered() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(audioFrames_);
}

// Overwrites a request not yet taken, so of several quick seeks only the last is carried out.
// Clearing videoIdle_ makes Front wait again for pictures after a pass had ended for good.
void VideoDecoder::Seek(double time, VideoSerial serial) {
    {
        std::lock_guard lock(mutex_);
        seekPending_ = true;
        seekTime_ = std::max(0.0, time);
        seekSerial_ = serial;
        videoIdle_ = false;
    }
    consumed_.notify_all();
}

// The worker copies the flag before each step, so a change counts at the next end of a pass it
// reaches. A stream that has already finished stays finished until a Seek.
void VideoDecoder::SetLooping(bool looping) {
    {
        std::lock_guard lock(mutex_);
        looping_ = looping;
    }
    consumed_.notify_all();
}

void VideoDecoder::PublishClock(VideoSerial serial, double time) {
    clockSerial_ = serial;
    clockTime_ = time;
}

// Copies sound for one serial from the given sample on, working forward through audio_. The output
// starts as silence, so gaps and sound that never comes need no further writing. The frames field
// counts copied samples only, without the silence, and ended is set when the end marker is
// reached. Serials must grow over time, since a smaller one is treated as outdated.
VideoDecoder::AudioRead VideoDecoder::ReadAudio(VideoSerial serial, int64_t sample, float* out, int frames,
                                                bool wait, double timeout) {
    AudioRead result;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    if (!hasAudio_) {
        result.ended = true;
        return result;
    }
    std::unique_lock lock(mutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    int at = 0;  // frames of `out` settled (copied or known to be silence)
    bool freed = false;
    while (at < frames) {
        // What is behind the position or of an earlier serial is of no more use.
        while (!audio_.empty()) {
            AudioChunk& c = audio_.front();
            // An end marker of the current serial is never stale, so it stays in the queue and
            // repeated reads keep finding it.
            const bool stale =
                c.serial < serial || (c.serial == serial && !c.end &&
                                      c.start + static_cast<int64_t>(c.samples.size() / 2) <= sample + at);
            if (!stale) break;
            audioFrames_ -= static_cast<int64_t>(c.samples.size() / 2);
            audio_.pop_front();
            freed = true;
        }
        if (!audio_.empty() && audio_.front().serial == serial) {
            AudioChunk& c = audio_.front();
            if (c.end) {
                result.ended = true;
                break;
            }
            const int64_t pos = sample + at;
            if (c.start > pos) {  // a gap in the sound: silence up to the chunk
                at += static_cast<int>(std::min<int64_t>(frames - at, c.start - pos));
                continue;
            }
            // A chunk may be entered part way: one starting at 1000 with 512 frames, read from
            // 1100, has offset 100 and 412 frames left. It stays queued until a later position
            // passes its end.
            const int64_t offset = pos - c.start;
            const int64_t available = static_cast<int64_t>(c.samples.size() / 2) - offset;
            const int n = static_cast<int>(std::min<int64_t>(frames - at, available));
            std::memcpy(out + static_cast<size_t>(at) * 2, c.samples.data() + offset * 2,
                        static_cast<size_t>(n) * 2 * sizeof(float));
            at += n;
            result.frames += n;
            continue;
        }
        // Nothing for this serial yet: a later serial means the worker has moved on (silence);
        // otherwise wait for the worker if asked to and it is still decoding sound.
        const bool workerBusy =
            !stop_ && state_ != State::Failed && (audio_.empty() || audio_.front().serial < serial);
        if (!wait || !workerBusy || (!audio_.empty() && audio_.front().serial > serial)) break;
        // The worker may be asleep because the sound buffer was full. It has to hear of the room
        // made above before this thread sleeps too, or both would wait until the deadline.
        if (freed) {
            consumed_.notify_all();
            freed = false;
        }
        if (produced_.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    lock.unlock();
    if (freed) consumed_.notify_all();
    return result;
}

// The worker's whole life: open the file, publish what was found, then step until stopped. The
// state in d belongs to this thread alone and needs no lock; the mutex is taken only to exchange
// queues, flags and requests with the readers.
void VideoDecoder::Run() {
    Impl& d = *impl_;
    // The state and its text change under one lock, so a reader that sees Failed also finds the
    // reason. Run returns right after, and nothing is decoded any more.
    auto fail = [this](std::string why) {
        {
            std::lock_guard lock(mutex_);
            state_ = State::Failed;
            error_ = "\"" + options_.name + "\": " + why;
        }
        produced_.notify_all();
    };

    // Opening.
    if (std::string e = OpenFormat(options_.path, &abort_, d.video.fmt); !e.empty()) return fail(e);
    d.video.stream = FindStream(d.video.fmt.get(), AVMEDIA_TYPE_VIDEO);
    if (d.video.stream < 0) return fail("no video stream");
    if (std::string e = OpenStreamCodec(d.video.fmt.get(), d.video.stream, d.video.codec); !e.empty())
        return fail(e);
    if (std::string e = CheckComplete(d.video.fmt.get(), d.video.stream); !e.empty()) return fail(e);
    const AVStream* vst = d.video.fmt->streams[d.video.stream];
    d.video.timeBase = vst->time_base;
    // Only the picture stream's packets are wanted from this demuxer.
    for (unsigned i = 0; i < d.video.fmt->nb_streams; ++i)
        if (static_cast<int>(i) != d.video.stream) d.video.fmt->streams[i]->discard = AVDISCARD_ALL;
    VideoInfo info;
    int audioStream = options_.decodeAudio ? FindStream(d.video.fmt.get(), AVMEDIA_TYPE_AUDIO) : -1;
    FillInfo(d.video.fmt.get(), d.video.stream, FindStream(d.video.fmt.get(), AVMEDIA_TYPE_AUDIO), info);
    if (std::string e = CheckSize(info); !e.empty()) return fail(e);
    // Both streams measure time from the first picture. If that one is stamped 1.4 seconds, sound
    // stamped 1.5 plays at 0.1, which keeps the two in step.
    d.origin = vst->start_time != AV_NOPTS_VALUE ? Seconds(vst->start_time, vst->time_base) : 0.0;
    // With no known rate, 30 frames a second is assumed, because the step is used as a divisor and
    // to space pictures without timestamps.
    d.frameStep = info.frameRate > 0 ? 1.0 / info.frameRate : 1.0 / 30.0;
    if (audioStream >= 0) {
        // A sound track that cannot be opened leaves the picture playing without it.
        if (OpenFormat(options_.path, &abort_, d.audio.fmt).empty() &&
            OpenStreamCodec(d.audio.fmt.get(), audioStream, d.audio.codec).empty()) {
            d.audio.stream = audioStream;
            d.audio.timeBase = d.audio.fmt->streams[audioStream]->time_base;
            for (unsigned i = 0; i < d.audio.fmt->nb_streams; ++i)
                if (static_cast<int>(i) != audioStream) d.audio.fmt->streams[i]->discard = AVDISCARD_ALL;
            d.hasAudio = true;
        } else {
            // A half-opened sound pipeline is dropped whole; hasAudio stays false, which keeps
            // audioStep and the sound part of a seek from touching it.
            d.audio.fmt.reset();
            d.audio.codec.reset();
        }
    }
    const size_t frameBytes = static_cast<size_t>(info.width) * info.height * 4;
    {
        std::lock_guard lock(mutex_);
        info_ = info;
        // Sizes count four bytes a pixel: 1920x1080 takes 8,294,400 bytes and fits 8 times,
        // 2560x1440 fits 4 times, and 8192x8192 fits not even once and is raised to 2.
        capacity_ = std::clamp<size_t>(kQueueBytes / std::max<size_t>(frameBytes, 1), 2, kMaxQueued);
        hasAudio_ = d.hasAudio;
        state_ = State::Ready;
    }
    produced_.notify_all();

    const int64_t audioLimit = static_cast<int64_t>(kAudioAheadSeconds * options_.audioRate);

    auto push = [this](std::unique_ptr<VideoQueueItem> item) {
        {
            std::lock_guard lock(mutex_);
            // Only a final end makes the picture idle; between looped passes more pictures are
            // coming, and Front should go on waiting.
            if (item->kind == VideoQueueItem::Kind::End && !item->continues) videoIdle_ = true;
            queue_.push_back(std::move(item));
        }
        produced_.notify_all();
    };
    auto pushAudio = [this](AudioChunk chunk) {
        {
            std::lock_guard lock(mutex_);
            audioFrames_ += static_cast<int64_t>(chunk.samples.size() / 2);
            audio_.push_back(std::move(chunk));
        }
        produced_.notify_all();
    };
    auto takeBuffer = [this]() {
        std::lock_guard lock(mutex_);
        if (pool_.empty()) return std::make_unique<VideoQueueItem>();
        auto item = std::move(pool_.back());
        pool_.pop_back();
        return item;
    };

    // Fills an item either with the decoder's own planes or with RGBA pixels. The item may come
    // from the pool, so both paths set its size and reuse the buffers it already has.
    auto convert = [&](AVFrame& f, VideoQueueItem& item) -> bool {
        const int w = f.width, h = f.height;
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return false;
        item.width = w;
        item.height = h;
        item.planar = options_.planarPictures && KeepPlanar(f, item.yuv);
        if (item.planar) {
            if (!item.decoded && !(item.decoded = av_frame_alloc())) return false;
            av_frame_unref(item.decoded);
            // Moving the reference leaves f blank and its buffers owned by the item, without a
            // copy. The plane pointers noted by KeepPlanar point into those same buffers and so
            // remain good.
            av_frame_move_ref(item.decoded, &f);
            return true;
        }
        if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(f.format)))
            item.opaque = !(desc->flags & AV_PIX_FMT_FLAG_ALPHA);
        // Setting up a scaler is costly, so it is kept between pictures and rebuilt when the size
        // or pixel format changes.
        if (!d.sws || d.swsWidth != w || d.swsHeight != h || d.swsFormat != f.format) {
            d.sws.reset(sws_getContext(w, h, static_cast<AVPixelFormat>(f.format), w, h, AV_PIX_FMT_RGBA,
                                       SWS_BILINEAR, nullptr, nullptr, nullptr));
            if (!d.sws) return false;
            const int space = ColorMatrixOf(f) == YuvColorMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
            const int fullRange = f.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
            int* inv = nullptr;
            int* tbl = nullptr;
            int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
            // The output is set to full range, as RGBA for drawing needs. The source keeps the
            // range FFmpeg assumed for its format unless the picture declares itself full range.
            if (sws_getColorspaceDetails(d.sws.get(), &inv, &srcRange, &tbl, &dstRange, &brightness,
                                         &contrast, &saturation) >= 0)
                sws_setColorspaceDetails(d.sws.get(), sws_getCoefficients(space), fullRange ? 1 : srcRange,
                                         sws_getCoefficients(SWS_CS_DEFAULT), 1, brightness, contrast,
                                         saturation);
            d.swsWidth = w;
            d.swsHeight = h;
            d.swsFormat = f.format;
        }
        item.pixels.resize(static_cast<size_t>(w) * h);
        // Written bottom row first: the destination starts at its last row and steps back.
        uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(item.pixels.data() + static_cast<size_t>(h - 1) * w),
                           nullptr, nullptr, nullptr};
        // For a 4x3 picture the first source row goes to pixel 8, and each step of -16 bytes moves
        // one row back, to pixel 4 and then pixel 0.
        int dstStride[4] = {-w * 4, 0, 0, 0};
        sws_scale(d.sws.get(), f.data, f.linesize, 0, h, dst, dstStride);
        return true;
    };

    // Queues a decoded picture; false when it cannot be converted.
    auto emit = [&](AVFrame& f, double t) {
        auto item = takeBuffer();
        item->kind = VideoQueueItem::Kind::Frame;
        item->serial = d.video.serial;
        item->time = std::max(0.0, t);
        // The index follows from the time rather than a counter, so it stays right after seeks and
        // dropped pictures: 1.0 second at a step of 1/30 is picture 30.
        item->index = std::llround(item->time / d.frameStep);
        // A pooled item may still carry values from its last use.
        item->error.clear();
        const bool ok = convert(f, *item);
        // Gives the decoder its buffer back after an RGBA conversion; after a planar one the frame
        // is already blank and this does nothing.
        av_frame_unref(&f);
        if (!ok) return false;
        ++d.framesThisPass;
        push(std::move(item));
        return true;
    };

    // Ends this pass of the picture; a looping clip goes on with the next.
    auto endVideo = [&](std::string error, bool looping) {
        // A seek past the last picture shows the last picture.
        if (error.empty() && d.framesThisPass == 0 && d.held->buf[0] && !emit(*d.held, d.heldTime))
            error = "its pictures cannot be converted for drawing";
        av_frame_unref(d.held.get());
        auto end = std::make_unique<VideoQueueItem>();
        end->kind = VideoQueueItem::Kind::End;
        end->serial = d.video.serial;
        // The last picture is shown for a full step: with one at 9.96 and a step of 0.04, the pass
        // ends at 10.0.
        end->endTime = d.lastTime >= 0 ? d.lastTime + d.frameStep : 0.0;
        if (error.empty() && d.framesThisPass == 0)
            error = d.video.badPackets > 0 ? "no picture of its " + info.codec + " stream could be decoded"
                                           : "no picture in the file";
        end->error = error.empty() ? "" : "\"" + options_.name + "\": " + error;
        // An error ends a looping clip too, or an undecodable file would be started over without
        // end.
        end->continues = looping && end->error.empty();
        // Copied out first, because the push gives the item away.
        const bool continues = end->continues;
        push(std::move(end));
        if (continues) {
            // The end item is queued under the old serial before the serial moves on, so a reader
            // meets it after the last picture of its pass and before the first of the next.
            d.video.SeekTo(0.0, d.origin);
            d.video.serial = NextPass(d.video.serial);
            d.lastTime = -1.0;
            d.framesThisPass = 0;
            d.discardBefore = -1.0;
        } else {
            d.video.done = true;
        }
    };

    // Does one small piece of work: takes a finished picture, or failing that feeds the decoder
    // one packet. Returning in between lets the main loop notice a stop or a seek and give the
    // sound its turn.
    auto videoStep = [&](bool looping) {
        Impl::Pipeline& p = d.video;
        int r = avcodec_receive_frame(p.codec.get(), p.frame.get());
        if (r == 0) {
            AVFrame& f = *p.frame;
            int64_t pts = f.best_effort_timestamp;
            double t = pts != AV_NOPTS_VALUE ? Seconds(pts, p.timeBase) - d.origin : d.lastTime + d.frameStep;
            // A timestamp going back within a pass (a damaged stream) keeps the picture in order.
            if (d.lastTime >= 0 && t <= d.lastTime) t = d.lastTime + d.frameStep;
            // Skips pictures that are over by the target. With a target of 1.0 and a step of 0.04,
            // the one at 0.96 ends just there and is held, and the one at 1.0 is shown; the
            // epsilon keeps rounding from letting 0.96 through.
            const bool beforeSeek = d.discardBefore >= 0 && t + d.frameStep <= d.discardBefore + kTimeEpsilon;
            bool late = false;
            // The first picture of a pass is never dropped, so a slow decoder still shows
            // something. The clock counts only while it is on this pass; then a picture at 1.00
            // with a step of 0.04 goes once the clock reads 1.04.
            if (!beforeSeek && options_.dropLateFrames && d.framesThisPass > 0 &&
                clockSerial_.load() == p.serial)
                late = t + d.frameStep <= clockTime_.load();
            // Updated for skipped and dropped pictures too, since the times of those that follow
            // and the end of the pass build on it.
            d.lastTime = t;
            if (beforeSeek) {
                // Only the newest skipped picture is kept, for endVideo to show if the target lies
                // past the last one.
                av_frame_unref(d.held.get());
                av_frame_move_ref(d.held.get(), &f);
                d.heldTime = t;
                return;
            }
            if (late) {
                av_frame_unref(&f);
                return;
            }
            d.discardBefore = -1.0;
            av_frame_unref(d.held.get());
            if (!emit(f, t)) return endVideo("its pictures cannot be converted for drawing", false);
            return;
        }
        if (r == AVERROR_EOF) return endVideo({}, looping);
        if (r != AVERROR(EAGAIN)) {
            ++p.badPackets;
            return;
        }
        r = av_read_frame(p.fmt.get(), p.packet.get());
        if (r == AVERROR_EOF) {
            // A null packet starts draining: the pictures the decoder still holds come out on
            // later calls, and then its end of stream closes the pass.
            avcodec_send_packet(p.codec.get(), nullptr);
            p.draining = true;
            return;
        }
        if (r == AVERROR_EXIT) return;  // stopping
        if (r < 0) return endVideo("the file is damaged or cut short (" + AvError(r) + ")", false);
        if (p.packet->stream_index == p.stream) {
            r = avcodec_send_packet(p.codec.get(), p.packet.get());
            if (r < 0 && r != AVERROR(EAGAIN)) {
                ++p.badPackets;
                // Damage is tolerated once a picture has come out. Before that, the 65th bad
                // packet ends the stream instead of reading a long file to its end for nothing.
                if (d.framesThisPass == 0 && p.badPackets > kMaxBadPacketsBeforePicture) {
                    // The packet is shared by all steps, so this early return has to release it as
                    // the normal path does.
                    av_packet_unref(p.packet.get());
                    return endVideo(
                        "no picture of its " + info.codec + " stream could be decoded (" + AvError(r) + ")",
                        false);
                }
            }
        }
        av_packet_unref(p.packet.get());
    };

    // Resamples a frame to stereo floats at the output rate and queues the result. A null frame
    // instead brings out the tail still held by the resampler. Returns the reason when no
    // resampler can be set up, else an empty string.
    auto convertAudio = [&](const AVFrame* f) -> std::string {
        if (f && (!d.swr || d.swrRate != f->sample_rate || d.swrFormat != f->format ||
                  av_channel_layout_compare(&d.swrLayout, &f->ch_layout) != 0)) {
            // The resampler needs to know which channel is which. A stream that gives only a
            // channel count gets the usual layout for it, such as stereo for two.
            AVChannelLayout in{};
            if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || f->ch_layout.nb_channels <= 0)
                av_channel_layout_default(&in, std::max(1, f->ch_layout.nb_channels));
            else
                av_channel_layout_copy(&in, &f->ch_layout);
            AVChannelLayout out{};
            av_channel_layout_default(&out, 2);
            SwrContext* swr = nullptr;
            int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, options_.audioRate, &in,
                                        static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
            av_channel_layout_uninit(&out);
            if (r < 0 || !swr || swr_init(swr) < 0) {
                av_channel_layout_uninit(&in);
                swr_free(&swr);
                return "its sound cannot be converted";
            }
            d.swr.reset(swr);
            d.swrRate = f->sample_rate;
            d.swrFormat = f->format;
            av_channel_layout_uninit(&d.swrLayout);
            // Ownership of the layout passes to d here, so in is not released on this path; the
            // Impl destructor or the next change does that.
            d.swrLayout = in;
        }
        if (!d.swr) return {};
        const int inFrames = f ? f->nb_samples : 0;
        // An upper bound that includes samples held from earlier calls. The conversion may yield
        // fewer, so only the got frames are copied into the chunk.
        const int capacity = swr_get_out_samples(d.swr.get(), inFrames);
        if (capacity <= 0) return {};
        d.converted.resize(static_cast<size_t>(capacity) * 2);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(d.converted.data())};
        const int got = swr_convert(d.swr.get(), outPlanes, capacity,
                                    f ? const_cast<const uint8_t**>(f->extended_data) : nullptr, inFrames);
        if (got <= 0) return {};
        AudioChunk c{
            d.audio.serial, d.nextSample, {d.converted.begin(), d.converted.begin() + got * 2}, false};
        d.nextSample += got;
        // Samples before a seek's position are dropped here rather than buffered.
        if (d.audioDiscardBefore >= 0) {
            // For a seek to 2 seconds at 48000, first is 96000. A chunk covering 95000 to 95900 is
            // dropped; one covering 95500 to 96500 is queued whole, and ReadAudio skips its first
            // 500 frames by its offset.
            const int64_t first = std::llround(d.audioDiscardBefore * options_.audioRate);
            if (c.start + got <= first) return {};
            d.audioDiscardBefore = -1.0;
        }
        pushAudio(std::move(c));
        return {};
    };

    auto endAudio = [&](bool looping) {
        // The marker has no samples, so it takes nothing from the buffer limit; it tells ReadAudio
        // that the silence after it is the end and not a delay.
        pushAudio(AudioChunk{d.audio.serial, d.nextSample, {}, true});
        if (d.swr) swr_init(d.swr.get());  // what it held belongs to the pass that ended
        if (looping) {
            d.audio.SeekTo(0.0, d.origin);
            // The sound may loop earlier or later than the picture. Both go from a common serial
            // through NextPass, so their passes still carry matching tags.
            d.audio.serial = NextPass(d.audio.serial);
            d.sampleAnchored = false;
        } else {
            d.audio.done = true;
        }
    };

    // The sound's counterpart of videoStep, with the same single piece of work per call. Failures
    // here end the sound alone and leave the picture playing.
    auto audioStep = [&](bool looping) {
        Impl::Pipeline& p = d.audio;
        int r = avcodec_receive_frame(p.codec.get(), p.frame.get());
        if (r == 0) {
            AVFrame& f = *p.frame;
            // Only the first frame's timestamp is used: 0.1 seconds at 48000 starts at sample
            // 4800. Later frames follow by count, so small errors in their timestamps cannot cause
            // gaps or overlaps.
            if (!d.sampleAnchored) {
                const int64_t pts = f.best_effort_timestamp;
                const double t = pts != AV_NOPTS_VALUE ? Seconds(pts, p.timeBase) - d.origin : 0.0;
                d.nextSample = std::llround(t * options_.audioRate);
                d.sampleAnchored = true;
            }
            std::string e = convertAudio(&f);
            av_frame_unref(&f);
            if (!e.empty()) endAudio(false);
            return;
        }
        if (r == AVERROR_EOF) {
            // The tail has to be queued before the end marker, because a reader stops at the
            // marker and endAudio resets the resampler.
            convertAudio(nullptr);
            return endAudio(looping);
        }
        if (r != AVERROR(EAGAIN)) return;  // a damaged packet: its sound is skipped
        r = av_read_frame(p.fmt.get(), p.packet.get());
        if (r == AVERROR_EOF) {
            avcodec_send_packet(p.codec.get(), nullptr);
            p.draining = true;
            return;
        }
        if (r == AVERROR_EXIT) return;
        if (r < 0) return endAudio(false);
        if (p.packet->stream_index == p.stream) avcodec_send_packet(p.codec.get(), p.packet.get());
        av_packet_unref(p.packet.get());
    };

    // Moves both pipelines to the new time under one serial and forgets all that belonged to the
    // old position. The discard limits are set because the demuxers may land well before the
    // target.
    auto seekAll = [&](double t, VideoSerial serial) {
        d.video.SeekTo(t, d.origin);
        d.video.serial = serial;
        d.video.badPackets = 0;
        d.discardBefore = t;
        d.lastTime = -1.0;
        d.framesThisPass = 0;
        av_frame_unref(d.held.get());
        if (d.hasAudio) {
            d.audio.SeekTo(t, d.origin);
            d.audio.serial = serial;
            d.sampleAnchored = false;
            d.audioDiscardBefore = t;
            if (d.swr) swr_init(d.swr.get());
        }
    };

    for (;;) {
        std::unique_lock lock(mutex_);
        if (stop_) return;
        if (seekPending_) {
            const double t = seekTime_;
            const VideoSerial serial = seekSerial_;
            seekPending_ = false;
            lock.unlock();
            // Runs without the lock, since seeking reads the file. The loop then starts over, so a
            // stop or a newer seek posted meanwhile is handled before any decoding.
            seekAll(t, serial);
            continue;
        }
        const bool looping = looping_;
        // The limits are tested before a step, and only this thread adds to the queues, so the
        // picture queue stays within its capacity. The sound may go over its limit by the last
        // chunk.
        const bool wantVideo = !d.video.done && queue_.size() < capacity_;
        const bool wantAudio = d.hasAudio && !d.audio.done && audioFrames_ < audioLimit;
        if (!wantVideo && !wantAudio) {
            // The lock is held from the tests to the wait, so a change made under it cannot slip
            // by unnoticed. A wake-up without cause does no harm, because the loop tests
            // everything again.
            consumed_.wait(lock);
            continue;
        }
        lock.unlock();
        // Decoding happens with the lock released, so readers can take what is queued in the
        // meantime. Taking one step of each in turn keeps either stream from starving the other.
        if (wantVideo) videoStep(looping);
        if (wantAudio) audioStep(looping);
    }
}

}  // namespace arbook
