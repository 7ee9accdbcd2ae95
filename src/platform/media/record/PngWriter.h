#pragma once

#include <string>

#include "platform/media/record/FrameView.h"

namespace arbook {

class PngWriter {
public:
    // Writes the frame top-down; throws RecordError naming the path when it cannot.
    static void Write(const std::string& path, const FrameView& frame);
};

}  // namespace arbook
