#pragma once

#include <memory>
#include <string>

#include "platform/media/record/FrameRecorder.h"

namespace arbook {

enum class VideoCodec { Best, H264, Mpeg4 };

// Encodes frames into a video file with FFmpeg: H.264 when the installed FFmpeg has an H.264
// encoder, else MPEG-4 part 2. Frames are converted to YUV 4:2:0, so a frame of odd width or
// height loses its last column or row. With an audio rate, the file also has an AAC sound track
// fed by WriteAudio, whose first sample plays with the first frame.
class VideoEncoder final : public FrameRecorder {
public:
    // Throws RecordError naming `path` when the file, the codec or the container cannot be set up.
    VideoEncoder(const std::string& path, int width, int height, int fps, VideoCodec codec = VideoCodec::Best,
                 int audioRate = 0);
    ~VideoEncoder() override;

    void Write(const FrameView& frame) override;
    void WriteAudio(std::span<const float> stereo) override;
    bool hasSoundTrack() const override;
    void Finish() override;
    int framesWritten() const override;
    std::string description() const override;

    // The codec actually used ("H.264" or "MPEG-4").
    std::string codecName() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arbook
