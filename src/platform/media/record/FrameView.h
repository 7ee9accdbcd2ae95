#pragma once

#include <cstddef>
#include <cstdint>

namespace arbook {

// A rendered frame as read back from the device: 8-bit RGBA, tightly packed. Read-backs come
// bottom-up (row 0 is the bottom of the screen); files are written top-down.
struct FrameView {
    const uint8_t* rgba = nullptr;
    int width = 0;
    int height = 0;
    bool bottomUp = true;

    // The first byte of the row that is `y` rows from the top of the picture.
    const uint8_t* TopRow(int y) const {
        const int row = bottomUp ? height - 1 - y : y;
        return rgba + static_cast<size_t>(row) * width * 4;
    }
};

}  // namespace arbook
