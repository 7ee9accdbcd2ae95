/*
 * Turns one frame into an RGBA PNG file by copying its rows into top-down order first, because
 * stb_image_write expects the top row at the start of the buffer.
 */
#include "platform/media/record/PngWriter.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/media/record/RecordError.h"

namespace arbook {

void PngWriter::Write(const std::string& path, const FrameView& frame) {
    if (!frame.rgba || frame.width <= 0 || frame.height <= 0) throw RecordError(path + ": no frame to write");
    const size_t row = static_cast<size_t>(frame.width) * 4;
    std::vector<uint8_t> topDown(row * frame.height);
    for (int y = 0; y < frame.height; ++y) std::memcpy(&topDown[row * y], frame.TopRow(y), row);
    // Cleared so that a leftover errno from an earlier call is not reported as this file's cause.
    errno = 0;
    if (!stbi_write_png(path.c_str(), frame.width, frame.height, 4, topDown.data(), static_cast<int>(row)))
        throw RecordError(path + ": cannot be written" + (errno ? std::string(" (") + std::strerror(errno) + ")" : ""));
}

}  // namespace arbook
