#pragma once
// A texture with CPU pixels. Pixel changes reach the device only on Apply, as in the original
// engine; rows are stored bottom row first, so (0, 0) is the bottom-left pixel.

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Rect.h"
#include "platform/render/Texture.h"

namespace arbook {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color32&) const = default;
};

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
              std::string name = {});
    ~Texture2D() override;

    int width() const override { return width_; }
    int height() const override { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }

    Color GetPixel(int x, int y) const;  // clamped to the edge
    void SetPixel(int x, int y, const Color& c);
    std::vector<Color> GetPixels() const;
    void SetPixels(const std::vector<Color>& colors);  // must hold width × height colours
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    void SetPixels32(const std::vector<Color32>& colors);
    // Exchanges the pixels with `colors` (width × height of them) without copying: frames
    // streamed into the texture give their memory in and take the previous frame's back.
    void SwapPixels32(std::vector<Color32>& colors);
    // New size; the pixels are cleared.
    void Reinitialize(int width, int height);

    // Sends the pixels to the device.
    void Apply(bool updateMipmaps = true);
    // Copies `source` from the active render target (the back buffer when none) to (destX, destY).
    // The pixels reach the device on the next Apply.
    void ReadPixels(const Rect& source, int destX, int destY, bool recalculateMipMaps = true);

    // Set by producers whose pixels have full alpha by construction (video frames of formats
    // without alpha), so a device need not look at every pixel to know.
    bool opaqueByConstruction = false;

    uint64_t version() const { return version_; }
    void PrepareForDraw() override;
    void DestroyAsset() override;

    static Texture2D* whiteTexture();
    static Texture2D* blackTexture();

private:
    int width_;
    int height_;
    TextureFormat format_;
    bool mipChain_;
    std::vector<Color32> pixels_;
    uint64_t version_ = 1;  // bumped by Apply
};

Color32 ToColor32(const Color& c);
Color ToColor(const Color32& c);

}  // namespace arbook
