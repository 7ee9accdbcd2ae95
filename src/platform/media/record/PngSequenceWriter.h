/*
 * Declares the folder-of-PNGs recorder, which keeps nothing between frames but the next file
 * number.
 */
#pragma once

#include <string>

#include "platform/media/record/FrameRecorder.h"

namespace arbook {

// Numbered PNG files in a folder: frame_000000.png, frame_000001.png...
class PngSequenceWriter final : public FrameRecorder {
public:
    PngSequenceWriter(std::string folder, int width, int height);

    static std::string FileName(int index);

    void Write(const FrameView& frame) override;
    // Nothing to flush: PngWriter has finished each file by the time Write returns.
    void Finish() override {}
    int framesWritten() const override { return frames_; }
    std::string description() const override { return folder_ + " (PNG frames)"; }

private:
    std::string folder_;
    int width_, height_;
    // Both the count written and the index of the next file.
    int frames_ = 0;
};

}  // namespace arbook
