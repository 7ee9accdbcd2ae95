#include "platform/content/import/ImageImporter.h"

#include <stb_image.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/content/import/ImportError.h"

namespace arbook {

namespace {

bool IsPng(std::span<const uint8_t> b) {
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    return b.size() >= 8 && std::memcmp(b.data(), sig, 8) == 0;
}

bool IsJpeg(std::span<const uint8_t> b) { return b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff; }

}  // namespace

ImportedImage ImageImporter::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ImportError(path, "cannot be opened");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Decode(bytes, path);
}

ImportedImage ImageImporter::Decode(std::span<const uint8_t> bytes, const std::string& name) {
    if (bytes.empty()) throw ImportError(name, "is empty");
    if (!IsPng(bytes) && !IsJpeg(bytes)) throw ImportError(name, "is not a PNG or JPEG image");
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp))
        throw ImportError(name, std::string("has an unreadable image header (") + stbi_failure_reason() + ")");
    if (w <= 0 || h <= 0) throw ImportError(name, "has no pixels");
    if (w > MaxSide || h > MaxSide)
        throw ImportError(name, "is " + std::to_string(w) + "x" + std::to_string(h) +
                                    " pixels, more than the largest texture side of " + std::to_string(MaxSide));
    uint8_t* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!px) throw ImportError(name, std::string("has corrupt image data (") + stbi_failure_reason() + ")");
    ImportedImage img;
    img.name = name;
    img.width = w;
    img.height = h;
    // Decoded top-down; flipped here (not with stb's global flag, which other threads share).
    const size_t row = static_cast<size_t>(w) * 4;
    img.rgba.resize(row * h);
    for (int y = 0; y < h; ++y) std::memcpy(&img.rgba[row * (h - 1 - y)], px + row * y, row);
    stbi_image_free(px);
    return img;
}

}  // namespace arbook
