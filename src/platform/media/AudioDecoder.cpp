#include "platform/media/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/media/FfmpegSupport.h"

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

using namespace ffmpeg;

class Decoding {
public:
    explicit Decoding(const std::string& path) : path_(path) {}

    AudioDecodeResult Run() {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path_, ec)) return Fail("file not found");
        if (std::string e = Open(); !e.empty()) return Fail(e);
        if (int64_t frames = StreamedLength(); frames > 0) return Streamed(frames);
        if (std::string e = ReadAll(); !e.empty()) return Fail(e);
        Trim();
        if (samples_->frames == 0) return Fail("no audio samples in the file");
        std::string name = std::filesystem::path(path_).stem().string();
        return {std::make_unique<AudioClip>(std::move(name), std::move(samples_)), {}};
    }

    // A long clip is decoded as it plays: its length comes from the container, which knows it
    // exactly for Ogg (the last granule) and for PCM; 0 when the clip is short or its length is
    // not known without decoding it (then it is decoded whole).
    int64_t StreamedLength() const {
        const AVStream* st = format_->streams[stream_];
        if (st->duration <= 0 || st->duration == AV_NOPTS_VALUE) return 0;
        const int64_t frames = av_rescale_q(st->duration, st->time_base, AVRational{1, codec_->sample_rate});
        return frames > AudioDecoder::kStreamAboveSeconds * codec_->sample_rate ? frames : 0;
    }

    // The next decoded frames (interleaved, `channels()` a frame, encoder delay dropped) appended
    // to `into`; false at the end of the file, with `error` set if it ended in an error.
    bool Next(std::vector<float>& into, std::string& error) {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        if (!packet || !frame) {
            error = "out of memory";
            return false;
        }
        while (!ended_) {
            const size_t before = samples_->data.size();
            int r = av_read_frame(format_.get(), packet.get());
            if (r == AVERROR_EOF) {
                avcodec_send_packet(codec_.get(), nullptr);
                error = Drain(frame.get());
                if (error.empty()) error = Convert(nullptr);
                ended_ = true;
            } else if (r < 0) {
                error = "read error (" + AvError(r) + ")";
                ended_ = true;
            } else if (packet->stream_index == stream_) {
                r = avcodec_send_packet(codec_.get(), packet.get());
                av_packet_unref(packet.get());
                if (r < 0 && r != AVERROR(EAGAIN))
                    error = "decode error (" + AvError(r) + ")";
                else
                    error = Drain(frame.get());
                if (!error.empty()) ended_ = true;
            } else {
                av_packet_unref(packet.get());
            }
            auto& d = samples_->data;
            const int ch = samples_->channels;
            // The encoder's delay at the start is not part of the clip.
            const size_t drop = std::min(d.size(), static_cast<size_t>(skipStart_ - skipped_) * ch);
            skipped_ += static_cast<int64_t>(drop / ch);
            if (d.size() > before || drop) {
                into.insert(into.end(), d.begin() + static_cast<std::ptrdiff_t>(std::max(before, drop)),
                            d.end());
                d.clear();
                samples_->frames = 0;
                if (into.size() > 0) return true;
            }
        }
        return false;
    }
    int channels() const { return samples_->channels; }
    std::string OpenFile() { return Open(); }

private:
    AudioDecodeResult Streamed(int64_t frames);

    static AudioDecodeResult Fail(std::string why) { return {nullptr, std::move(why)}; }

    std::string Open() {
        if (std::string e = OpenFormat(path_, nullptr, format_); !e.empty()) return e;
        stream_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream_ < 0) return "no audio stream";
        // Encoder delay and padding are applied here (Trim), so the container's own count can be
        // preferred where it is exact.
        if (std::string e = OpenCodec(format_.get(), stream_, codec_,
                                      [](AVCodecContext& c) { c.flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL; });
            !e.empty())
            return e;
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
    FormatPtr format_;
    CodecPtr codec_;
    std::unique_ptr<SwrContext, SwrFreer> swr_;
    int stream_ = -1;
    int rate_ = 0;
    std::shared_ptr<AudioSamples> samples_ = std::make_shared<AudioSamples>();
    bool ended_ = false;
    int64_t skipped_ = 0;
};

// One voice's playing of a long clip: decoded a block at a time on the main thread, resampled to
// the output's rate with the voice's pitch, and opened again from its start at each loop, so that
// every pass sounds the same as the first.
class ClipStream final : public AudioStream {
public:
    ClipStream(std::string path, int64_t frames, int channels, int frequency, double startSeconds, bool loop,
               float pitch)
        : path_(std::move(path)),
          frames_(frames),
          channels_(channels),
          frequency_(frequency),
          loop_(loop),
          pitch_(pitch > 0 ? pitch : 1.0f),
          position_(std::clamp(startSeconds * frequency, 0.0, static_cast<double>(frames))) {}

    int Read(float* out, int frames, int sampleRate) override {
        const double step = static_cast<double>(pitch_) * frequency_ / sampleRate;
        for (int i = 0; i < frames; ++i) {
            if (position_ >= static_cast<double>(frames_)) {
                if (!loop_) {
                    std::fill(out + 2 * i, out + 2 * frames, 0.0f);
                    return i;
                }
                position_ = std::fmod(position_, static_cast<double>(frames_));
                Restart();
            }
            const int64_t i0 = static_cast<int64_t>(position_);
            const float frac = static_cast<float>(position_ - static_cast<double>(i0));
            // The later frame first: reading it may move the buffer, which keeps the one before.
            const int right = channels_ > 1 ? 1 : 0;
            const float* next = i0 + 1 < frames_ ? At(i0 + 1) : nullptr;
            float bL = 0, bR = 0;
            if (next) bL = next[0], bR = next[right];
            const float* a = At(i0);
            if (!a || (i0 + 1 < frames_ && !next)) {  // the file ended early or failed: the voice ends
                std::fill(out + 2 * i, out + 2 * frames, 0.0f);
                return i;
            }
            if (!next) bL = a[0], bR = a[right];
            out[2 * i] = a[0] + (bL - a[0]) * frac;
            out[2 * i + 1] = a[right] + (bR - a[right]) * frac;
            position_ += step;
        }
        return frames;
    }

    double time() const override { return position_ / frequency_; }

private:
    void Restart() {
        decoder_.reset();
        buffer_.clear();
        bufferStart_ = 0;
    }

    // The frame at `index` (of the clip's frames), decoding on as far as it; null when the file
    // has no more.
    const float* At(int64_t index) {
        if (!decoder_ || index < bufferStart_) {
            Restart();
            decoder_ = std::make_unique<Decoding>(path_);
            if (!decoder_->OpenFile().empty()) return nullptr;
        }
        const int ch = channels_;
        while (index >= bufferStart_ + static_cast<int64_t>(buffer_.size() / ch)) {
            // What the voice has passed is dropped, keeping the frame before `index`.
            const int64_t keep =
                std::min<int64_t>(index - 1 - bufferStart_, static_cast<int64_t>(buffer_.size() / ch));
            if (keep > kBlock) {
                buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(keep * ch));
                bufferStart_ += keep;
            }
            std::string error;
            if (!decoder_->Next(buffer_, error)) return nullptr;
        }
        return buffer_.data() + (index - bufferStart_) * ch;
    }

    static constexpr int64_t kBlock = 8192;
    std::string path_;
    int64_t frames_;
    int channels_;
    int frequency_;
    bool loop_;
    float pitch_;
    double position_;
    std::unique_ptr<Decoding> decoder_;
    std::vector<float> buffer_;
    int64_t bufferStart_ = 0;
};

AudioDecodeResult Decoding::Streamed(int64_t frames) {
    // The first frames give the channels the converter makes; nothing more is kept.
    std::vector<float> first;
    std::string error;
    if (!Next(first, error)) return Fail(error.empty() ? "no audio samples in the file" : error);
    auto samples = std::make_shared<AudioSamples>();
    samples->channels = samples_->channels;
    samples->frequency = samples_->frequency;
    samples->frames = frames;
    samples->openStream = [path = path_, frames, channels = samples->channels,
                           frequency = samples->frequency](double startSeconds, bool loop,
                                                           float pitch) -> std::shared_ptr<AudioStream> {
        return std::make_shared<ClipStream>(path, frames, channels, frequency, startSeconds, loop, pitch);
    };
    std::string name = std::filesystem::path(path_).stem().string();
    return {std::make_unique<AudioClip>(std::move(name), std::move(samples)), {}};
}

}  // namespace

AudioDecodeResult AudioDecoder::Decode(const std::string& path) { return Decoding(path).Run(); }

}  // namespace arbook
