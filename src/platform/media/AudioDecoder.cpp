#include "platform/media/AudioDecoder.h"

#include <algorithm>
#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/intreadwrite.h>
#include <libswresample/swresample.h>
}

namespace arbook {

namespace {

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SwrFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

class Decoding {
public:
    explicit Decoding(const std::string& path) : path_(path) {}

    AudioDecodeResult Run() {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path_, ec)) return Fail("file not found");
        if (std::string e = Open(); !e.empty()) return Fail(e);
        if (std::string e = ReadAll(); !e.empty()) return Fail(e);
        Trim();
        if (samples_->frames == 0) return Fail("no audio samples in the file");
        std::string name = std::filesystem::path(path_).stem().string();
        return {std::make_unique<AudioClip>(std::move(name), std::move(samples_)), {}};
    }

private:
    static AudioDecodeResult Fail(std::string why) { return {nullptr, std::move(why)}; }

    std::string Open() {
        AVFormatContext* fmt = nullptr;
        if (int r = avformat_open_input(&fmt, path_.c_str(), nullptr, nullptr); r < 0)
            return "not a media file FFmpeg can read (" + AvError(r) + ")";
        format_.reset(fmt);
        if (int r = avformat_find_stream_info(fmt, nullptr); r < 0)
            return "unreadable stream information (" + AvError(r) + ")";
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream_ < 0 || !codec) return "no audio stream";
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) return "out of memory";
        if (int r = avcodec_parameters_to_context(codec_.get(), fmt->streams[stream_]->codecpar); r < 0)
            return "bad codec parameters (" + AvError(r) + ")";
        // Encoder delay and padding are applied here (Trim), so the container's own count can be
        // preferred where it is exact.
        codec_->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
        if (int r = avcodec_open2(codec_.get(), codec, nullptr); r < 0)
            return "cannot open the " + std::string(codec->name) + " decoder (" + AvError(r) + ")";
        if (codec_->sample_rate <= 0 || codec_->ch_layout.nb_channels <= 0)
            return "no sample rate or channels";
        return {};
    }

    std::string SetUpConverter(const AVFrame& frame) {
        AVChannelLayout in{};
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
            av_channel_layout_default(&in, std::max(1, frame.ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in, &frame.ch_layout);
        const int outChannels = std::min(in.nb_channels, 2);
        AVChannelLayout out{};
        av_channel_layout_default(&out, outChannels);
        SwrContext* swr = nullptr;
        int r = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_FLT, frame.sample_rate, &in,
                                    static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (r < 0 || !swr) return "cannot convert the samples (" + AvError(r) + ")";
        swr_.reset(swr);
        if (r = swr_init(swr); r < 0) return "cannot convert the samples (" + AvError(r) + ")";
        samples_->channels = outChannels;
        samples_->frequency = frame.sample_rate;
        rate_ = frame.sample_rate;
        return {};
    }

    std::string Convert(const AVFrame* frame) {
        if (frame && !swr_) {
            if (std::string e = SetUpConverter(*frame); !e.empty()) return e;
        }
        if (!swr_) return {};
        if (frame && frame->sample_rate != rate_) return "the sample rate changes inside the file";
        const int inFrames = frame ? frame->nb_samples : 0;
        const int capacity = swr_get_out_samples(swr_.get(), inFrames);
        if (capacity <= 0) return {};
        auto& data = samples_->data;
        const size_t at = data.size();
        data.resize(at + static_cast<size_t>(capacity) * samples_->channels);
        uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(data.data() + at)};
        const int got =
            swr_convert(swr_.get(), outPlanes, capacity,
                        frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, inFrames);
        if (got < 0) return "cannot convert the samples (" + AvError(got) + ")";
        data.resize(at + static_cast<size_t>(got) * samples_->channels);
        samples_->frames += got;
        return {};
    }

    std::string Drain(AVFrame* frame) {
        for (;;) {
            int r = avcodec_receive_frame(codec_.get(), frame);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
            if (r < 0) return "decode error (" + AvError(r) + ")";
            if (const AVFrameSideData* sd = av_frame_get_side_data(frame, AV_FRAME_DATA_SKIP_SAMPLES);
                sd && sd->size >= 8) {
                skipStart_ += AV_RL32(sd->data);
                skipEnd_ = AV_RL32(sd->data + 4);
            }
            std::string e = Convert(frame);
            av_frame_unref(frame);
            if (!e.empty()) return e;
        }
    }

    std::string ReadAll() {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        if (!packet || !frame) return "out of memory";
        for (;;) {
            int r = av_read_frame(format_.get(), packet.get());
            if (r == AVERROR_EOF) break;
            if (r < 0) return "read error (" + AvError(r) + ")";
            if (packet->stream_index == stream_) {
                r = avcodec_send_packet(codec_.get(), packet.get());
                av_packet_unref(packet.get());
                if (r < 0 && r != AVERROR(EAGAIN)) return "decode error (" + AvError(r) + ")";
                if (std::string e = Drain(frame.get()); !e.empty()) return e;
            } else {
                av_packet_unref(packet.get());
            }
        }
        avcodec_send_packet(codec_.get(), nullptr);
        if (std::string e = Drain(frame.get()); !e.empty()) return e;
        return Convert(nullptr);  // whatever the converter still holds
    }

    // Drops the encoder delay and padding. In Ogg the last granule position gives the exact
    // length, and FFmpeg's own end trimming is known to cut real samples from some Vorbis files
    // (mono files of short blocks lose 128 frames), so there the granule count wins.
    void Trim() {
        const int64_t total = samples_->frames;
        const int64_t begin = std::min<int64_t>(skipStart_, total);
        int64_t end = std::max<int64_t>(begin, total - skipEnd_);
        const AVStream* st = format_->streams[stream_];
        if (std::string(format_->iformat->name) == "ogg" && st->duration > 0 &&
            st->duration != AV_NOPTS_VALUE) {
            const int64_t exact = av_rescale_q(st->duration, st->time_base, AVRational{1, rate_});
            end = std::min(total, begin + exact);
        }
        if (begin == 0 && end == total) return;
        auto& d = samples_->data;
        const int ch = samples_->channels;
        d.erase(d.begin() + end * ch, d.end());
        d.erase(d.begin(), d.begin() + begin * ch);
        samples_->frames = end - begin;
    }

    std::string path_;
    int64_t skipStart_ = 0;
    int64_t skipEnd_ = 0;
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> codec_;
    std::unique_ptr<SwrContext, SwrFreer> swr_;
    int stream_ = -1;
    int rate_ = 0;
    std::shared_ptr<AudioSamples> samples_ = std::make_shared<AudioSamples>();
};

}  // namespace

AudioDecodeResult AudioDecoder::Decode(const std::string& path) { return Decoding(path).Run(); }

}  // namespace arbook
