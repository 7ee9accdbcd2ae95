/*
 * Registers a loader for common video extensions that probes a file through Open and yields a
 * VideoClip holding its paths and stream details, or reports why the probe failed.
 */
#include "platform/media/video/VideoClip.h"

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"

namespace arbook {

ARBOOK_REGISTER_ASSET_LOADER(VideoClip,
                             {".mp4", ".m4v", ".mov", ".webm", ".mkv", ".avi", ".ogv", ".mpg", ".mpeg"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<VideoClip> {
                                 std::string error;
                                 auto clip = VideoClip::Open(ctx.path, ctx.fullPath, error);
                                 if (!clip) ctx.Fail(error);
                                 return clip;
                             });

VideoClip::VideoClip(std::string path, std::string fullPath, const VideoInfo& info)
    : Object(path), path_(std::move(path)), fullPath_(std::move(fullPath)), info_(info) {}

std::shared_ptr<VideoClip> VideoClip::Open(const std::string& path, const std::string& fullPath,
                                           std::string& error) {
    // Probing comes before the clip is made, so a clip from here has details that passed; on
    // failure error keeps ProbeVideo's text.
    VideoInfo info;
    if (!ProbeVideo(fullPath, info, error)) return nullptr;
    return std::make_shared<VideoClip>(path, fullPath, info);
}

}  // namespace arbook
