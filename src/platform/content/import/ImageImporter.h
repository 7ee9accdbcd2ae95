#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/content/import/ImportedImage.h"

namespace arbook {

// PNG and JPEG files to RGBA pixels. Anything else, a truncated or corrupt file, or a picture
// too large to be a texture throws ImportError naming the file.
class ImageImporter {
public:
    // Textures larger than this on a side are refused rather than allocated.
    static constexpr int MaxSide = 8192;

    static ImportedImage Load(const std::string& path);
    // `name` is used in errors and kept as the image's name.
    static ImportedImage Decode(std::span<const uint8_t> bytes, const std::string& name);
};

}  // namespace arbook
