#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace arbook {

// Decoded 8-bit RGBA pixels. Rows run bottom-up (row 0 is the bottom of the picture), the way
// textures are addressed: texture coordinate (0, 0) is the bottom-left corner.
struct ImportedImage {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

}  // namespace arbook
