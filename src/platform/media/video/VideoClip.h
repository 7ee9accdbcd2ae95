#pragma once
// A video file of the book as an asset: where it is and what it holds, read when it is loaded
// (a file that is not a video this build can play fails its load, naming the file). The clip
// holds no decoder: a player decodes it while it plays, and stops when the clip is released.

#include <string>

#include "platform/core/Object.h"
#include "platform/media/video/VideoDecoder.h"

namespace arbook {

class VideoClip final : public Object {
public:
    // `path` as content names it, `fullPath` on disk.
    VideoClip(std::string path, std::string fullPath, const VideoInfo& info);

    const std::string& originalPath() const { return path_; }
    const std::string& fullPath() const { return fullPath_; }
    int width() const { return info_.width; }
    int height() const { return info_.height; }
    double frameRate() const { return info_.frameRate; }
    int64_t frameCount() const { return info_.frameCount; }
    double length() const { return info_.length; }
    int audioTrackCount() const { return info_.audioTracks; }
    int GetAudioChannelCount(int track) const { return track == 0 ? info_.audioChannels : 0; }
    int GetAudioSampleRate(int track) const { return track == 0 ? info_.audioSampleRate : 0; }
    const VideoInfo& info() const { return info_; }

    // Probes `fullPath`; null with `error` set when it is not a video that can be played.
    static std::shared_ptr<VideoClip> Open(const std::string& path, const std::string& fullPath,
                                           std::string& error);

private:
    std::string path_;
    std::string fullPath_;
    VideoInfo info_;
};

}  // namespace arbook
