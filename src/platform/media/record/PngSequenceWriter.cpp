/*
 * Stores a recording as one PNG file per frame, with the file number taken from the count of
 * frames written so far. The constructor makes the folder or throws, and Write checks the frame
 * size before handing the pixels to PngWriter.
 */
#include "platform/media/record/PngSequenceWriter.h"

#include <cstdio>
#include <filesystem>

#include "platform/media/record/PngWriter.h"
#include "platform/media/record/RecordError.h"

namespace arbook {

PngSequenceWriter::PngSequenceWriter(std::string folder, int width, int height)
    : folder_(std::move(folder)), width_(width), height_(height) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec || !std::filesystem::is_directory(folder_))
        throw RecordError(folder_ + ": cannot make the frame folder (" + ec.message() + ")");
}

// Pads to at least six digits so that names sort in frame order: 42 gives "frame_000042.png".
std::string PngSequenceWriter::FileName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", index);
    return name;
}

void PngSequenceWriter::Write(const FrameView& frame) {
    if (frame.width != width_ || frame.height != height_)
        throw RecordError(folder_ + ": frame of " + std::to_string(frame.width) + "x" + std::to_string(frame.height) +
                          " in a recording of " + std::to_string(width_) + "x" + std::to_string(height_));
    PngWriter::Write((std::filesystem::path(folder_) / FileName(frames_)).string(), frame);
    // Counts only after the file is written, so a throw leaves the number unused.
    ++frames_;
}

}  // namespace arbook
