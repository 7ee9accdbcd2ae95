#pragma once
// A video picture as its decoder made it: planar Y'CbCr, 8 bits a sample, drawn without
// converting it on the CPU. The device keeps the three planes in one single-channel texture and
// the shaders that sample it turn the samples into RGB as they draw, so a frame costs one copy
// of 1.5 bytes a pixel (4:2:0) on its way to the GPU and no colour conversion before it.
//
// The planes stay the caller's: they are read when the texture is drawn (uploaded) or read
// back, until the next SetFrame or ReleasePlanes. Rows are as decoded, top row first; the
// texture is sampled like every other (v = 0 at the bottom).

#include <cstdint>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"
#include "platform/render/Texture2D.h"

namespace arbook {

enum class YuvColorMatrix { Bt601, Bt709 };

struct YuvFrame {
    int width = 0;
    int height = 0;
    int chromaWidth = 0;  // of the Cb and Cr planes
    int chromaHeight = 0;
    const uint8_t* planes[3] = {nullptr, nullptr, nullptr};  // Y, Cb, Cr
    int strides[3] = {0, 0, 0};                              // bytes from one row to the next
    YuvColorMatrix matrix = YuvColorMatrix::Bt601;
    bool fullRange = false;  // samples span 0-255 (else 16-235 and 16-240)
};

// RGB (0-1) = M × (Y, Cb, Cr, 1), each sample read as 0-1 (byte / 255).
Mat4 YuvToRgbMatrix(YuvColorMatrix matrix, bool fullRange);

class VideoTexture final : public Texture {
public:
    explicit VideoTexture(std::string name = {});
    ~VideoTexture() override;

    int width() const override { return frame_.width; }
    int height() const override { return frame_.height; }
    // A new picture; a picture without all three planes, or of no size, is not shown.
    void SetFrame(const YuvFrame& frame);
    // The planes are about to go: the device's copy (uploaded now if it is not yet) stays.
    void ReleasePlanes();
    bool hasPlanes() const { return frame_.planes[0] != nullptr; }
    const YuvFrame& frame() const { return frame_; }

    // The colour at (x, y), (0, 0) bottom-left, converted as the shaders convert it (nearest
    // chroma sample); clear without planes.
    Color32 GetPixel32(int x, int y) const;

    uint64_t version() const { return version_; }
    void PrepareForDraw() override;
    void DestroyAsset() override;

private:
    YuvFrame frame_;
    uint64_t version_ = 1;
};

}  // namespace arbook
