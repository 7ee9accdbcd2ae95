/*
 * Opens media for FFmpeg readers and gives its objects owning handles. A reader calls OpenFormat
 * first, then OpenCodec with a stream index of that format; both fill an owning pointer and return
 * an error text, empty on success.
 */
#include "platform/media/FfmpegSupport.h"

#include <filesystem>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace arbook::ffmpeg {

// The FFmpeg functions that take a double pointer null what they are given; here that is the
// deleter's own parameter.
void FormatCloser::operator()(AVFormatContext* f) const { avformat_close_input(&f); }
void CodecFreer::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void PacketFreer::operator()(AVPacket* p) const { av_packet_free(&p); }
void FrameFreer::operator()(AVFrame* f) const { av_frame_free(&f); }
void SwsFreer::operator()(SwsContext* s) const { sws_freeContext(s); }
void SwrFreer::operator()(SwrContext* s) const { swr_free(&s); }

std::string AvError(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

bool IsUrl(const std::string& path) {
    return path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
}

namespace {
// FFmpeg polls this during blocking calls and gives up on a nonzero result. The flag is read
// through a raw pointer, so it must outlive the format context.
int Interrupt(void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; }
}  // namespace

std::string OpenFormat(const std::string& path, std::atomic<bool>* abort, FormatPtr& out) {
    if (!IsUrl(path)) {
        // With an error_code the filesystem calls report failure as false instead of throwing, so
        // an unreadable path also ends as an error text.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return "file not found";
        if (!std::filesystem::is_regular_file(path, ec)) return "not a regular file";
    }
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) return "out of memory";
    if (abort) fmt->interrupt_callback = {Interrupt, abort};
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", IsUrl(path) ? "http,https,tcp,tls,crypto" : "file", 0);
    // On failure this call frees the context itself, so out takes ownership only after it has
    // succeeded.
    int r = avformat_open_input(&fmt, path.c_str(), nullptr, &opts);
    av_dict_free(&opts);
    if (r < 0) return "not a media file FFmpeg can read (" + AvError(r) + ")";
    out.reset(fmt);
    // From here out owns the context, so it stays set even when this step fails; go by the
    // returned text, not by the pointer.
    if (r = avformat_find_stream_info(fmt, nullptr); r < 0)
        return "unreadable stream information (" + AvError(r) + ")";
    return {};
}

std::string OpenCodec(AVFormatContext* fmt, int stream, CodecPtr& out,
                      const std::function<void(AVCodecContext&)>& configure) {
    const AVCodecParameters* par = fmt->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    if (!codec) {
        if (par->codec_id == AV_CODEC_ID_NONE) {
            char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
            av_fourcc_make_string(tag, par->codec_tag);
            return std::string("no decoder for its stream of codec tag ") + tag;
        }
        const char* name = avcodec_get_name(par->codec_id);
        return std::string("no decoder for its ") + (name ? name : "unknown") + " stream";
    }
    out.reset(avcodec_alloc_context3(codec));
    if (!out) return "out of memory";
    if (int r = avcodec_parameters_to_context(out.get(), par); r < 0)
        return "bad codec parameters (" + AvError(r) + ")";
    // Runs after the stream's parameters are copied, so its settings win over them, and before the
    // open, when the decoder reads its options.
    if (configure) configure(*out);
    if (int r = avcodec_open2(out.get(), codec, nullptr); r < 0)
        return "cannot open the " + std::string(codec->name) + " decoder (" + AvError(r) + ")";
    return {};
}

}  // namespace arbook::ffmpeg
