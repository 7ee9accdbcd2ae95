/*
 * Picks the recorder for a target by its path alone: a folder gets numbered PNG files, anything
 * else goes to a video encoder, which here always gets the codec choice Best.
 */
#include "platform/media/record/FrameRecorder.h"

#include <filesystem>

#include "platform/media/record/PngSequenceWriter.h"
#include "platform/media/record/VideoEncoder.h"

namespace arbook {

std::unique_ptr<FrameRecorder> FrameRecorder::Open(const std::string& target, int width, int height, int fps,
                                                   int audioRate) {
    if (!target.empty() && (target.back() == '/' || std::filesystem::is_directory(target)))
        return std::make_unique<PngSequenceWriter>(target, width, height);
    // "out/demo.mp4" makes "out" if needed; a bare "demo.mp4" has no parent, so nothing is
    // created.
    if (auto dir = std::filesystem::path(target).parent_path(); !dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);  // a failure shows when the file is opened
    }
    return std::make_unique<VideoEncoder>(target, width, height, fps, VideoCodec::Best, audioRate);
}

}  // namespace arbook
