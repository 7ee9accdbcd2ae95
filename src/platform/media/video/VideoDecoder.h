#pragma once
// Decodes one video file on a worker thread of its own: pictures into a bounded queue of frames
// (8-bit planar Y'CbCr ones as decoded, for the GPU to convert as it draws; others converted to
// RGBA, bottom row first, as textures hold them), sound into a bounded buffer of stereo float
// at the mixer's rate. The main thread takes frames in order and reads the sound; the worker
// stays at most a few frames and a second of sound ahead, so memory stays flat however long the
// clip. Destroying the decoder stops and joins its worker, whatever it is doing.
//
// Everything the worker produces carries a serial: a seek starts a new one, and so does each
// pass of a looping clip, so the main thread can drop what belongs to an earlier position.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/Texture2D.h"
#include "platform/render/VideoTexture.h"

struct AVFrame;

namespace arbook {

// What a file holds, as its container and streams tell it.
struct VideoInfo {
    int width = 0;
    int height = 0;
    double frameRate = 0.0;  // average frames a second
    int64_t frameCount = 0;  // the container's count, else estimated from the length
    double length = 0.0;     // seconds
    std::string codec;       // FFmpeg's name of the video codec
    int audioTracks = 0;     // 0 or 1: the first sound track is the one played
    int audioChannels = 0;
    int audioSampleRate = 0;
};

// The file's streams and decoders, without decoding: false with `error` saying why when it is
// missing, not a regular file, not a media file, has no video stream, or its video cannot be
// decoded here.
bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error);

// Codec threads of one decoder: the CPUs this process may run on, at most 4 (a page may play
// several clips at once).
int VideoCodecThreads();

// A serial: the seek it follows (high bits) and the pass of a looping clip (low bits).
using VideoSerial = uint64_t;
constexpr VideoSerial VideoSerialOf(uint64_t seek, uint64_t pass) { return (seek << 24) | pass; }
constexpr VideoSerial NextPass(VideoSerial s) { return s + 1; }

struct VideoQueueItem {
    VideoQueueItem() = default;
    ~VideoQueueItem();
    VideoQueueItem(const VideoQueueItem&) = delete;
    VideoQueueItem& operator=(const VideoQueueItem&) = delete;

    enum class Kind { Frame, End };
    Kind kind = Kind::Frame;
    VideoSerial serial = 0;
    // Frame.
    // Planar 8-bit Y'CbCr pictures stay as decoded (`yuv` points into `decoded`, held until the
    // item is recycled); other formats are converted to `pixels`, width × height, bottom row first.
    bool planar = false;
    YuvFrame yuv;
    AVFrame* decoded = nullptr;
    std::vector<Color32> pixels;
    bool opaque = true;  // converted pixels: the source format has no alpha
    int width = 0;
    int height = 0;
    double time = 0.0;  // seconds from the clip's start
    int64_t index = 0;  // time × frame rate, rounded
    // End: where the picture of this pass ends, whether the next pass follows in the queue (a
    // looping clip), and the error that ended it early, if one did.
    double endTime = 0.0;
    bool continues = false;
    std::string error;
};

struct VideoDecoderOptions {
    std::string path;  // on disk
    std::string name;  // the file as messages name it
    bool decodeAudio = true;
    int audioRate = 48000;  // the sound is converted to this rate
    bool looping = false;
    bool dropLateFrames = false;  // frames the clock has passed are not converted (wall clock)
    bool planarPictures = true;   // off: every picture is converted to RGBA pixels
};

class VideoDecoder {
public:
    // Starts the worker, which opens the file; nothing here blocks.
    explicit VideoDecoder(VideoDecoderOptions options);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    enum class State { Opening, Ready, Failed };
    // With `wait`, blocks until the file is open or has failed (or `timeout` passes).
    State state(bool wait = false, double timeout = 10.0) const;
    // Valid once Ready.
    const VideoInfo& info() const { return info_; }
    // Why it failed (Failed), naming the file.
    std::string error() const;

    // Frames. The oldest item not yet taken, or null when there is none; with `wait`, blocks
    // while the worker is still producing (never when it is idle at the end of the clip, or
    // has failed), up to `timeout` seconds. Only the main thread takes items.
    VideoQueueItem* Front(bool wait, double timeout = 10.0);
    std::unique_ptr<VideoQueueItem> PopFront();
    // Gives a taken frame's memory back for a later frame.
    void Recycle(std::unique_ptr<VideoQueueItem> item);
    size_t queued() const;
    // The queue's bound for this file's frame size (8 at most).
    size_t capacity() const { return capacity_; }

    // Decoding restarts at `time` (seconds from the start) with serial `serial`; the first frame
    // of the new serial is the one showing at `time`.
    void Seek(double time, VideoSerial serial);
    // Whether the worker goes on into the next pass at the end of the clip.
    void SetLooping(bool looping);
    // The clock the main thread shows (for dropping late frames).
    void PublishClock(VideoSerial serial, double time);

    // Sound: stereo float frames at the options' rate from `serial`'s position `sample` on.
    // Fills `out` with up to `frames` frames and returns how many were written from the file;
    // the rest is silence. `ended` is set when the serial's sound has no more. With `wait`,
    // blocks until the samples are there (or the sound has ended, or `timeout`).
    struct AudioRead {
        int frames = 0;
        bool ended = false;
    };
    AudioRead ReadAudio(VideoSerial serial, int64_t sample, float* out, int frames, bool wait,
                        double timeout = 10.0);
    bool hasAudio() const { return hasAudio_.load(); }
    int audioRate() const { return options_.audioRate; }

    // Frames and sound buffered now (for tests of the bounds).
    size_t audioBuffered() const;
    // Decoders (and so worker threads) alive in the process.
    static int liveCount() { return live_.load(); }

private:
    struct Impl;
    void Run();

    VideoDecoderOptions options_;
    VideoInfo info_;
    size_t capacity_ = 8;
    std::atomic<bool> hasAudio_{false};

    mutable std::mutex mutex_;
    mutable std::condition_variable produced_;  // the worker made something (or changed state)
    std::condition_variable consumed_;          // the main thread took something or asked for work
    State state_ = State::Opening;
    std::string error_;
    bool stop_ = false;
    std::atomic<bool> abort_{false};  // read by FFmpeg's interrupt callback
    bool videoIdle_ = false;          // the worker produces no more frames until a seek
    std::deque<std::unique_ptr<VideoQueueItem>> queue_;
    std::vector<std::unique_ptr<VideoQueueItem>> pool_;
    struct AudioChunk {
        VideoSerial serial;
        int64_t start;               // first sample's position in its pass
        std::vector<float> samples;  // interleaved stereo; empty for the end of the pass
        bool end = false;
    };
    std::deque<AudioChunk> audio_;
    int64_t audioFrames_ = 0;  // buffered, in frames
    bool seekPending_ = false;
    double seekTime_ = 0.0;
    VideoSerial seekSerial_ = 0;
    bool looping_ = false;
    std::atomic<VideoSerial> clockSerial_{0};
    std::atomic<double> clockTime_{-1.0};
    std::unique_ptr<Impl> impl_;  // the worker's FFmpeg state; touched only by the worker
    std::thread worker_;
    static inline std::atomic<int> live_{0};
};

}  // namespace arbook
