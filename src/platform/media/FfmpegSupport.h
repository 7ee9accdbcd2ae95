#pragma once

// What every FFmpeg reader of the media modules shares: owning handles, error texts and the one
// way a content path is opened (so no reader lets a file reach FFmpeg's other protocols).

#include <atomic>
#include <functional>
#include <memory>
#include <string>

extern "C" {
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;
}

namespace arbook::ffmpeg {

struct FormatCloser {
    void operator()(AVFormatContext* f) const;
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const;
};
struct PacketFreer {
    void operator()(AVPacket* p) const;
};
struct FrameFreer {
    void operator()(AVFrame* f) const;
};
struct SwsFreer {
    void operator()(SwsContext* s) const;
};
struct SwrFreer {
    void operator()(SwrContext* s) const;
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using SwsPtr = std::unique_ptr<SwsContext, SwsFreer>;
using SwrPtr = std::unique_ptr<SwrContext, SwrFreer>;

// FFmpeg's text for an error code.
std::string AvError(int code);

bool IsUrl(const std::string& path);

// Opens `path` and reads its stream information: a local regular file, or an http(s) URL. Nested
// opens (playlists, references) are held to the same protocols. `abort`, when given, breaks
// blocking reads once set. Returns the reason it could not, or "".
std::string OpenFormat(const std::string& path, std::atomic<bool>* abort, FormatPtr& out);

// Opens a decoder for stream `stream` of `fmt`; `configure` may set options before it opens.
// Returns the reason it could not, or "".
std::string OpenCodec(AVFormatContext* fmt, int stream, CodecPtr& out,
                      const std::function<void(AVCodecContext&)>& configure = {});

}  // namespace arbook::ffmpeg
