/*
 * Holds the latest decoded picture as pointers to its three planes and has the device upload them
 * when the texture is drawn. SetFrame takes a picture and raises the version, PrepareForDraw
 * uploads it if the device is behind, and ReleasePlanes drops the pointers once the device has its
 * copy. GetPixel32 does on the CPU the conversion that YuvToRgbMatrix describes.
 */
#include "platform/render/VideoTexture.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Graphics.h"
#include "platform/render/RenderDevice.h"

namespace arbook {

Mat4 YuvToRgbMatrix(YuvColorMatrix matrix, bool fullRange) {
    const float kr = matrix == YuvColorMatrix::Bt709 ? 0.2126f : 0.299f;
    const float kb = matrix == YuvColorMatrix::Bt709 ? 0.0722f : 0.114f;
    const float kg = 1.0f - kr - kb;
    // Y' = y·ys + yo and Pb, Pr = c·cs + co, from samples read as byte / 255.
    const float ys = fullRange ? 1.0f : 255.0f / 219.0f;
    // In limited range byte 16 gives 16/219 - 16/219 = 0 and byte 235 gives 219/219 = 1.
    const float yo = fullRange ? 0.0f : -16.0f / 219.0f;
    const float cs = fullRange ? 1.0f : 255.0f / 224.0f;
    // Centres chroma: byte 128 becomes 0 in both ranges.
    const float co = fullRange ? -128.0f / 255.0f : -128.0f / 224.0f;
    // For Bt601 these come to 1.402 and 1.772, with gu about -0.344 and gv about -0.714 below.
    const float rv = 2.0f * (1.0f - kr), bu = 2.0f * (1.0f - kb);
    const float gu = -2.0f * kb * (1.0f - kb) / kg, gv = -2.0f * kr * (1.0f - kr) / kg;
    Mat4 m(0.0f);  // columns: Y, Cb, Cr, 1
    m[0] = Vec4(ys, ys, ys, 0);
    m[1] = Vec4(0, gu * cs, bu * cs, 0);
    m[2] = Vec4(rv * cs, gv * cs, 0, 0);
    // The offsets are multiplied through the chroma factors here, so that one matrix product does
    // both scaling and shifting.
    m[3] = Vec4(yo + rv * co, yo + (gu + gv) * co, yo + bu * co, 1);
    return m;
}

VideoTexture::VideoTexture(std::string name) : Texture(std::move(name)) { wrapMode = TextureWrapMode::Clamp; }

VideoTexture::~VideoTexture() = default;

void VideoTexture::SetFrame(const YuvFrame& frame) {
    const bool whole = frame.width > 0 && frame.height > 0 && frame.chromaWidth > 0 &&
                       frame.chromaHeight > 0 && frame.planes[0] && frame.planes[1] && frame.planes[2];
    // An incomplete picture is replaced by an empty one, so width and height become 0 and
    // hasPlanes is false.
    frame_ = whole ? frame : YuvFrame{};
    ++version_;
}

void VideoTexture::ReleasePlanes() {
    if (!hasPlanes()) return;
    // Must come before the pointers are cleared, as the upload reads the planes.
    if (!gpu_.IsCurrent(version_)) PrepareForDraw();
    // The version is left alone, so the uploaded copy still counts as current.
    const YuvFrame kept = frame_;
    frame_ = YuvFrame{};
    // The size stays what the device holds.
    frame_.width = kept.width;
    frame_.height = kept.height;
    frame_.chromaWidth = kept.chromaWidth;
    frame_.chromaHeight = kept.chromaHeight;
    frame_.matrix = kept.matrix;
    frame_.fullRange = kept.fullRange;
}

Color32 VideoTexture::GetPixel32(int x, int y) const {
    if (!hasPlanes()) return {};
    const YuvFrame& f = frame_;
    x = std::clamp(x, 0, f.width - 1);
    // Turns the bottom-up y into a top-down row: in a picture 480 high, y = 0 is row 479.
    const int row = f.height - 1 - std::clamp(y, 0, f.height - 1);
    // The chroma planes span the picture as the luma plane does (an odd size's last chroma
    // sample is not cut short), as FFmpeg's encoders make them.
    const int cx = std::min((2 * x + 1) * f.chromaWidth / (2 * f.width), f.chromaWidth - 1);
    // Scales the centre of the luma row to the chroma plane: with 5 rows and 3 chroma rows, row 4
    // gives 9 * 3 / 10 = 2.
    const int cy = std::min((2 * row + 1) * f.chromaHeight / (2 * f.height), f.chromaHeight - 1);
    const Vec4 s(f.planes[0][size_t(row) * f.strides[0] + x] / 255.0f,
                 f.planes[1][size_t(cy) * f.strides[1] + cx] / 255.0f,
                 f.planes[2][size_t(cy) * f.strides[2] + cx] / 255.0f, 1.0f);
    const Vec4 rgb = YuvToRgbMatrix(f.matrix, f.fullRange) * s;
    return ToColor32(Color(rgb.x, rgb.y, rgb.z, 1.0f));
}

void VideoTexture::PrepareForDraw() {
    // Without planes there is nothing to send, and what the device holds stays.
    if (gpu_.IsCurrent(version_) || !hasPlanes()) return;
    gpu_.Set(Graphics::device().UploadVideoTexture(*this, gpu_.Existing()), version_);
}

void VideoTexture::DestroyAsset() {
    gpu_.Release();
    MarkDestroyed();
}

}  // namespace arbook
