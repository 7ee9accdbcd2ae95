/*
 * Encodes RGBA frames, and optionally stereo sound, into a video file through FFmpeg. Open
 * prepares the container, encoders and colour conversion in the order FFmpeg needs. Write converts
 * a picture and WriteAudio gathers samples into encoder-sized frames; both end in Drain, which
 * moves finished packets into the container. Finish empties the encoders and writes the trailer,
 * and Release frees the FFmpeg objects.
 */
#include "platform/media/record/VideoEncoder.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/media/FfmpegSupport.h"
#include "platform/media/record/RecordError.h"

namespace arbook {

namespace {

using ffmpeg::AvError;

// A recording is watched, not archived: fast presets keep the encoder from slowing the session,
// and a constant quality keeps flat children's-book colours free of blocking.
constexpr const char* kX264Preset = "veryfast";
constexpr const char* kX264Crf = "20";
// MPEG-4 part 2 has no useful constant-quality mode: half a bit per pixel keeps flat areas clean.
constexpr double kMpeg4BitsPerPixel = 0.5;
// Narration and music of a recording: 128 kbit/s stereo AAC is transparent enough for both.
constexpr int64_t kAacBitRate = 128000;

}  // namespace

// Holds the FFmpeg objects as raw pointers without a destructor of its own, so VideoEncoder must
// call Release. The streams belong to `fmt` and are freed with it.
struct VideoEncoder::Impl {
    std::string path;
    int width = 0, height = 0, fps = 30;
    int encW = 0, encH = 0;
    AVFormatContext* fmt = nullptr;
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* sws = nullptr;
    std::string codec;
    int frames = 0;
    // The sound track: interleaved stereo samples wait in `pending` for a whole encoder frame.
    int audioRate = 0;
    // Null when there is no sound track; other methods test it for that.
    AVCodecContext* audioEnc = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* audioFrame = nullptr;
    // Two floats per sample, left then right, so size() / 2 is the number of samples per channel.
    std::vector<float> pending;
    // Samples sent so far, which is also the timestamp of the next sound frame.
    int64_t audioSamples = 0;
    bool finished = false;
    // A trailer may only follow a header, so Finish does nothing until this is set.
    bool headerWritten = false;

    [[noreturn]] void Fail(const std::string& what, int code = 0) const {
        throw RecordError(path + ": " + what + (code ? " (" + AvError(code) + ")" : ""));
    }

    // Prefers libx264, then whichever H.264 encoder FFmpeg offers. MPEG-4 is the fallback unless
    // H.264 was asked for by name; a null result is left to the caller.
    const AVCodec* PickCodec(VideoCodec want) {
        if (want != VideoCodec::Mpeg4) {
            const AVCodec* c = avcodec_find_encoder_by_name("libx264");
            if (!c) c = avcodec_find_encoder(AV_CODEC_ID_H264);
            if (c) {
                codec = "H.264";
                return c;
            }
            if (want == VideoCodec::H264) Fail("this FFmpeg has no H.264 encoder");
        }
        codec = "MPEG-4";
        return avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    }

    void Open(VideoCodec want) {
        // The encoders' own statistics would drown the progress bar; errors still come through ours.
        av_log_set_level(AV_LOG_ERROR);
        if (width < 2 || height < 2) Fail("a video needs at least 2x2 pixels");
        if (fps <= 0) Fail("frame rate must be positive");
        // 4:2:0 video stores colour at half size in both directions, so odd sides are rounded
        // down: 1281x721 is encoded as 1280x720.
        encW = width & ~1;
        encH = height & ~1;
        int r = avformat_alloc_output_context2(&fmt, nullptr, nullptr, path.c_str());
        if (r < 0 || !fmt) Fail("no video container for this file name", r);
        const AVCodec* c = PickCodec(want);
        if (!c) Fail("this FFmpeg has neither an H.264 nor an MPEG-4 encoder");
        stream = avformat_new_stream(fmt, nullptr);
        enc = avcodec_alloc_context3(c);
        if (!stream || !enc) Fail("out of memory");
        enc->width = encW;
        enc->height = encH;
        enc->time_base = AVRational{1, fps};
        enc->framerate = AVRational{fps, 1};
        enc->pix_fmt = AV_PIX_FMT_YUV420P;
        // At most two seconds between keyframes, 120 frames at 60 fps, which bounds how far a
        // player must decode after a seek.
        enc->gop_size = fps * 2;
        if (c->id == AV_CODEC_ID_H264) {
            // The results are ignored, so an H.264 encoder that lacks these libx264 options simply
            // keeps its own settings.
            av_opt_set(enc->priv_data, "preset", kX264Preset, 0);
            av_opt_set(enc->priv_data, "crf", kX264Crf, 0);
        } else {
            enc->bit_rate = static_cast<int64_t>(encW * encH * fps * kMpeg4BitsPerPixel);
            enc->max_b_frames = 0;
        }
        // Containers such as MP4 keep the codec headers once, outside the packets. The encoder
        // must know this before it is opened.
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((r = avcodec_open2(enc, c, nullptr)) < 0) Fail("cannot open the " + codec + " encoder", r);
        if ((r = avcodec_parameters_from_context(stream->codecpar, enc)) < 0) Fail("cannot set the stream up", r);
        // Only a request: writing the header may pick another time base, so Drain converts
        // timestamps to whatever the stream ends up with.
        stream->time_base = enc->time_base;
        // The sound stream has to exist before the header is written, because the header describes
        // all the streams.
        if (audioRate > 0) OpenAudio();
        if (!(fmt->oformat->flags & AVFMT_NOFILE) && (r = avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
            Fail("cannot be opened for writing", r);
        if ((r = avformat_write_header(fmt, nullptr)) < 0) Fail("cannot write the container header", r);
        headerWritten = true;
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet) Fail("out of memory");
        frame->format = enc->pix_fmt;
        frame->width = encW;
        frame->height = encH;
        if ((r = av_frame_get_buffer(frame, 0)) < 0) Fail("cannot allocate a frame", r);
        // Source and target sizes are equal, so this converts colour without scaling.
        sws = sws_getContext(encW, encH, AV_PIX_FMT_RGBA, encW, encH, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr,
                             nullptr);
        if (!sws) Fail("cannot set the colour conversion up");
    }

    void OpenAudio() {
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) Fail("this FFmpeg has no AAC encoder for the sound track");
        audioStream = avformat_new_stream(fmt, nullptr);
        audioEnc = avcodec_alloc_context3(aac);
        if (!audioStream || !audioEnc) Fail("out of memory");
        audioEnc->sample_fmt = AV_SAMPLE_FMT_FLTP;  // the native AAC encoder's only format
        audioEnc->sample_rate = audioRate;
        av_channel_layout_default(&audioEnc->ch_layout, 2);
        audioEnc->bit_rate = kAacBitRate;
        audioEnc->time_base = AVRational{1, audioRate};
        if (fmt->oformat->flags & AVFMT_GLOBALHEADER) audioEnc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int r = avcodec_open2(audioEnc, aac, nullptr);
        if (r < 0) Fail("cannot open the AAC encoder at " + std::to_string(audioRate) + " Hz", r);
        if ((r = avcodec_parameters_from_context(audioStream->codecpar, audioEnc)) < 0)
            Fail("cannot set the sound track up", r);
        audioStream->time_base = audioEnc->time_base;
        audioFrame = av_frame_alloc();
        if (!audioFrame) Fail("out of memory");
        audioFrame->format = audioEnc->sample_fmt;
        audioFrame->sample_rate = audioRate;
        av_channel_layout_copy(&audioFrame->ch_layout, &audioEnc->ch_layout);
        // The encoder sets its frame size when opened, so the buffer can only be sized after
        // avcodec_open2.
        audioFrame->nb_samples = audioEnc->frame_size;
        if ((r = av_frame_get_buffer(audioFrame, 0)) < 0) Fail("cannot allocate a sound frame", r);
    }

    // Sends `count` pending samples as one frame; the last frame of a track may be shorter.
    void SendAudio(int count) {
        // The encoder may still hold a reference to the previous contents; this gives the frame
        // its own buffer if so.
        int r = av_frame_make_writable(audioFrame);
        if (r < 0) Fail("cannot reuse the sound frame", r);
        audioFrame->nb_samples = count;
        auto* left = reinterpret_cast<float*>(audioFrame->data[0]);
        auto* right = reinterpret_cast<float*>(audioFrame->data[1]);
        // The encoder wants each channel in its own plane, so the interleaved pairs are split.
        for (int i = 0; i < count; ++i) {
            left[i] = pending[static_cast<size_t>(i) * 2];
            right[i] = pending[static_cast<size_t>(i) * 2 + 1];
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count) * 2);
        // Counted in samples, matching the time base of 1/audioRate: full frames of 1024 start at
        // 0, 1024, 2048.
        audioFrame->pts = audioSamples;
        audioSamples += count;
        Drain(audioEnc, audioStream, audioFrame);
    }

    // Sends one frame, or null to flush, then writes out the packets that are ready. One frame may
    // yield none or several, since encoders hold frames back.
    void Drain(AVCodecContext* codecContext, AVStream* to, AVFrame* in) {
        int r = avcodec_send_frame(codecContext, in);
        if (r < 0 && r != AVERROR_EOF) Fail("the encoder refused a frame", r);
        while ((r = avcodec_receive_packet(codecContext, packet)) >= 0) {
            // Without a duration the container's edit list gives the last frame none, and a
            // one-frame recording plays as empty.
            if (packet->duration <= 0) packet->duration = codecContext == enc ? 1 : codecContext->frame_size;
            // From encoder ticks to stream ticks: frame 3 at 60 fps becomes 768 if the stream
            // counts in 1/15360 seconds.
            av_packet_rescale_ts(packet, codecContext->time_base, to->time_base);
            packet->stream_index = to->index;
            // Queues packets as needed so that picture and sound are stored in time order.
            r = av_interleaved_write_frame(fmt, packet);
            av_packet_unref(packet);
            if (r < 0) Fail("cannot write a frame", r);
        }
        // EAGAIN means the encoder wants more input and EOF that it is fully flushed; both are
        // normal ends of the loop.
        if (r != AVERROR(EAGAIN) && r != AVERROR_EOF) Fail("the encoder failed", r);
    }
    void Drain(AVFrame* in) { Drain(enc, stream, in); }

    // Copes with a half-built state, as Open can fail at many points. The file is closed before
    // its context is freed, since freeing the context does not close it. FFmpeg's
    // pointer-to-pointer calls clear their own fields; `sws` and `fmt` are cleared by hand so a
    // second call does nothing.
    void Release() {
        if (sws) sws_freeContext(sws);
        if (frame) av_frame_free(&frame);
        if (packet) av_packet_free(&packet);
        if (enc) avcodec_free_context(&enc);
        if (audioFrame) av_frame_free(&audioFrame);
        if (audioEnc) avcodec_free_context(&audioEnc);
        if (fmt) {
            if (fmt->pb && !(fmt->oformat->flags & AVFMT_NOFILE)) avio_closep(&fmt->pb);
            avformat_free_context(fmt);
        }
        sws = nullptr;
        fmt = nullptr;
    }
};

VideoEncoder::VideoEncoder(const std::string& path, int width, int height, int fps, VideoCodec codec, int audioRate)
    : impl_(std::make_unique<Impl>()) {
    impl_->path = path;
    impl_->audioRate = audioRate;
    impl_->width = width;
    impl_->height = height;
    impl_->fps = fps;
    try {
        impl_->Open(codec);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cleanup has to happen
        // here.
        impl_->Release();
        throw;
    }
}

VideoEncoder::~VideoEncoder() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; Finish() called explicitly does.
    }
    impl_->Release();
}

void VideoEncoder::Write(const FrameView& f) {
    Impl& m = *impl_;
    if (m.finished) m.Fail("frame written after the recording finished");
    if (f.width != m.width || f.height != m.height)
        m.Fail("frame of " + std::to_string(f.width) + "x" + std::to_string(f.height) + " in a recording of " +
               std::to_string(m.width) + "x" + std::to_string(m.height));
    int r = av_frame_make_writable(m.frame);
    if (r < 0) m.Fail("cannot reuse the frame", r);
    // Read the top row first: for a bottom-up read-back, start at the last row and step back.
    const uint8_t* src[1] = {f.TopRow(0)};
    // A negative stride walks up through memory: a bottom-up frame 1280 pixels wide steps by -5120
    // bytes.
    const int stride[1] = {(f.bottomUp ? -1 : 1) * f.width * 4};
    // Only the even size set up in Open is read, so an odd picture loses its last row or column.
    sws_scale(m.sws, src, stride, 0, m.encH, m.frame->data, m.frame->linesize);
    // Time comes from the frame count, not a clock: frame 90 at 60 fps is shown at 1.5 seconds
    // however long it took to render.
    m.frame->pts = m.frames;
    m.Drain(m.frame);
    ++m.frames;
}

void VideoEncoder::Finish() {
    Impl& m = *impl_;
    if (m.finished || !m.headerWritten) return;
    // Set first, so after a failure the destructor's call returns at once instead of flushing
    // again.
    m.finished = true;
    // A null frame makes the video encoder give up the pictures it still holds; they must be
    // written before the trailer.
    m.Drain(nullptr);
    if (m.audioEnc) {
        const int whole = m.audioEnc->frame_size;
        while (static_cast<int>(m.pending.size() / 2) >= whole) m.SendAudio(whole);
        if (!m.pending.empty()) {
            // An encoder that takes only whole frames gets the rest padded with silence.
            const int rest = static_cast<int>(m.pending.size() / 2);
            if (!(m.audioEnc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME))
                m.pending.resize(static_cast<size_t>(whole) * 2, 0.0f);
            // With 1024-sample frames and 300 left over, a padded buffer is longer than `rest` and
            // goes out as 1024; an unpadded one goes out as 300.
            m.SendAudio(static_cast<int>(m.pending.size() / 2) > rest ? whole : rest);
        }
        m.Drain(m.audioEnc, m.audioStream, nullptr);
    }
    int r = av_write_trailer(m.fmt);
    if (r < 0) m.Fail("cannot finish the file", r);
    // Also nulls the pointer, so Release does not close the file twice.
    if (m.fmt->pb && !(m.fmt->oformat->flags & AVFMT_NOFILE)) avio_closep(&m.fmt->pb);
}

void VideoEncoder::WriteAudio(std::span<const float> stereo) {
    Impl& m = *impl_;
    // Sound mixed after the last frame (the engine's final step) has no picture to go with.
    if (!m.audioEnc || m.finished) return;
    // Chunks may have any length: 1500 samples with a frame size of 1024 send one frame and leave
    // 476 waiting for the next call.
    m.pending.insert(m.pending.end(), stereo.begin(), stereo.end());
    const int whole = m.audioEnc->frame_size;
    while (static_cast<int>(m.pending.size() / 2) >= whole) m.SendAudio(whole);
}

bool VideoEncoder::hasSoundTrack() const { return impl_->audioEnc != nullptr; }

int VideoEncoder::framesWritten() const { return impl_->frames; }
std::string VideoEncoder::description() const {
    return impl_->path + " (" + impl_->codec + (impl_->audioEnc ? " + AAC" : "") + ")";
}
std::string VideoEncoder::codecName() const { return impl_->codec; }

}  // namespace arbook
