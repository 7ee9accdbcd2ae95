/*
 * Decodes a media file with FFmpeg into plain values that tests can compare. Both decoders open
 * the file, pick the best stream of their kind, and pass a callback to a shared packet loop that
 * collects the frames. Video keeps a frame count and the first picture; audio keeps the left
 * channel and its start time. When the file cannot be opened or has no such stream, the error text
 * is set and the result is returned early.
 */
#include "RecordFixtures.h"

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace arbook::test {

namespace {

// Sends stream `s`'s packets and then the flush to `dec`, calling `take` for the frames each gives.
template <typename Take>
void SendEveryPacket(AVFormatContext* fmt, int s, AVCodecContext* dec, AVPacket* pkt, Take& take) {
    // Frames are taken after each packet, since a decoder whose output is not drained refuses
    // further packets. Packets of other streams are skipped but still unreferenced, as each read
    // hands over a new reference.
    while (av_read_frame(fmt, pkt) >= 0) {
        if (pkt->stream_index == s) {
            avcodec_send_packet(dec, pkt);
            take();
        }
        av_packet_unref(pkt);
    }
    // A null packet tells the decoder that the input has ended, so it releases the frames it was
    // holding back; without it the last ones would be missing from the result.
    avcodec_send_packet(dec, nullptr);
    take();
}

}  // namespace

DecodedVideo DecodeVideo(const std::string& path) {
    DecodedVideo out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open";
        return out;
    }
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec* codec = nullptr;
    int s = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (s < 0) {
        out.error = "no video stream";
        avformat_close_input(&fmt);
        return out;
    }
    out.codec = codec->name;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, fmt->streams[s]->codecpar);
    avcodec_open2(dec, codec, nullptr);
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto take = [&] {
        // A negative result means that more input is needed or the stream has ended; either way
        // this round is over, and the callback may run again later.
        while (avcodec_receive_frame(dec, frame) >= 0) {
            // Every frame is counted, but only the first is converted. RGBA takes 4 bytes a pixel
            // with no row padding, so a 64x48 picture has a stride of 256 and fills 12288 bytes.
            if (out.frames++ == 0) {
                out.width = frame->width;
                out.height = frame->height;
                out.firstRgba.resize(static_cast<size_t>(frame->width) * frame->height * 4);
                SwsContext* sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                                 nullptr, nullptr);
                uint8_t* dst[1] = {out.firstRgba.data()};
                int stride[1] = {frame->width * 4};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                sws_freeContext(sws);
            }
        }
    };
    SendEveryPacket(fmt, s, dec, pkt, take);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return out;
}

DecodedAudio DecodeAudio(const std::string& path) {
    DecodedAudio out;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) {
        out.error = "cannot open";
        return out;
    }
    avformat_find_stream_info(fmt, nullptr);
    const AVCodec* codec = nullptr;
    const int s = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (s < 0) {
        out.error = "no sound track";
        avformat_close_input(&fmt);
        return out;
    }
    AVStream* stream = fmt->streams[s];
    out.codec = codec->name;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(dec, stream->codecpar);
    avcodec_open2(dec, codec, nullptr);
    out.rate = dec->sample_rate;
    out.channels = dec->ch_layout.nb_channels;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool first = true;
    auto take = [&] {
        while (avcodec_receive_frame(dec, frame) >= 0) {
            // Only the first frame sets the start, turning its timestamp into seconds: 1024 in
            // units of 1/48000 is about 0.021 s. A first frame without a timestamp leaves the
            // start as it was.
            if (first && frame->pts != AV_NOPTS_VALUE) out.start = frame->pts * av_q2d(stream->time_base);
            first = false;
            // Only planar float is read, where data[0] holds the left channel alone; samples in
            // other formats are passed over.
            if (frame->format != AV_SAMPLE_FMT_FLTP) continue;
            const auto* left = reinterpret_cast<const float*>(frame->data[0]);
            out.left.insert(out.left.end(), left, left + frame->nb_samples);
        }
    };
    SendEveryPacket(fmt, s, dec, pkt, take);
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
    avformat_close_input(&fmt);
    return out;
}

double DecodedAudio::FirstAbove(float level) const {
    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs(left[i]) > level) return start + static_cast<double>(i) / rate;
    return -1;
}

}  // namespace arbook::test
