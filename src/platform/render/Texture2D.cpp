/*
 * Keeps an image's pixels in CPU memory and brings the device's copy up to date when it is drawn.
 * Writers change pixels_ alone; Apply and Reinitialize raise version_, and PrepareForDraw uploads
 * when the device's copy is of another version. ReadPixels goes the other way, from a render
 * target or the back buffer into pixels_.
 */
#include "platform/render/Texture2D.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/render/RenderTexture.h"

namespace arbook {

Color32 ToColor32(const Color& c) {
    // Values outside 0..1 are clamped first, so the cast cannot wrap; 0.5 gives 127.5, which
    // rounds to 128.
    auto b = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {b(c.x), b(c.y), b(c.z), b(c.w)};
}

Color ToColor(const Color32& c) { return Color(c.r, c.g, c.b, c.a) / 255.0f; }

// Negative sizes count as 0. pixels_ is sized from width_ and height_, which works because the
// header declares those before it; the pixels start as transparent black.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, std::string name)
    : Texture(std::move(name)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      format_(format),
      mipChain_(mipChain),
      pixels_(size_t(width_) * size_t(height_)) {}

Texture2D::~Texture2D() = default;

Color Texture2D::GetPixel(int x, int y) const {
    // Also keeps std::clamp valid: with a width of 0 its upper bound would be -1, below the lower
    // one.
    if (pixels_.empty()) return Colors::clear;
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return ToColor(pixels_[size_t(y) * width_ + x]);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    // Writes outside the texture are dropped, whereas GetPixel moves such positions to the edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * width_ + x] = ToColor32(c);
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    out.reserve(pixels_.size());
    for (auto& p : pixels_) out.push_back(ToColor(p));
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) {
    // A list of any other size is refused whole, and the texture keeps its pixels.
    if (colors.size() != pixels_.size()) {
        Log::Error(
            "Texture2D.SetPixels: size of data to be filled was larger than the size of data the texture "
            "holds");
        return;
    }
    for (size_t i = 0; i < colors.size(); ++i) pixels_[i] = ToColor32(colors[i]);
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors) {
    if (colors.size() != pixels_.size()) {
        Log::Error(
            "Texture2D.SetPixels32: size of data to be filled was larger than the size of data the texture "
            "holds");
        return;
    }
    pixels_ = colors;
}

void Texture2D::SwapPixels32(std::vector<Color32>& colors) {
    if (colors.size() != pixels_.size()) {
        Log::Error("Texture2D.SwapPixels32: the pixels are not the size of the texture");
        return;
    }
    // After this the caller's vector holds the former pixels. The version is untouched, so an
    // Apply must follow for the new ones to be drawn.
    pixels_.swap(colors);
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(size_t(width_) * size_t(height_), Color32{});
    // Counts as a change by itself: the next draw uploads the cleared pixels without an Apply.
    ++version_;
}

// Nothing is sent here; the new version makes the next PrepareForDraw upload.
void Texture2D::Apply(bool) { ++version_; }

void Texture2D::ReadPixels(const Rect& source, int destX, int destY, bool) {
    RenderTexture* active = RenderTexture::active();
    GpuHandle target = 0;
    if (active) {
        // An active target may not exist on the device yet; it is created so that its handle can
        // be read. Handle 0 stands for the back buffer.
        if (!active->IsCreated()) active->Create();
        target = active->gpuHandle();
    }
    const RectInt r{int(std::floor(source.x)), int(std::floor(source.y)), int(source.width),
                    int(source.height)};
    std::vector<uint8_t> rgba;
    if (!Graphics::device().ReadPixels(target, Screen::width(), Screen::height(), r, rgba)) {
        Log::Error("Trying to read pixel out of bounds");
        return;
    }
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            const int tx = destX + x, ty = destY + y;
            // Pixels that fall outside this texture are skipped, while a source rectangle outside
            // the target fails the whole read above.
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            const uint8_t* p = &rgba[(size_t(y) * r.width + x) * 4];
            pixels_[size_t(ty) * width_ + tx] = {p[0], p[1], p[2], p[3]};
        }
}

void Texture2D::PrepareForDraw() {
    if (gpu_.IsCurrent(version_)) return;
    // The former handle is passed along so that the device can refill the same texture.
    gpu_.Set(Graphics::device().UploadTexture(*this, gpu_.Existing()), version_);
}

void Texture2D::DestroyAsset() {
    gpu_.Release();
    MarkDestroyed();
}

namespace {
// The caller owns the result; 16 is the pixel count of 4 x 4.
Texture2D* Solid(const char* name, Color32 c) {
    auto* t = new Texture2D(4, 4, TextureFormat::RGBA32, false, name);
    t->SetPixels32(std::vector<Color32>(16, c));
    t->Apply();
    return t;
}
}  // namespace

Texture2D* Texture2D::whiteTexture() {
    // Made on the first call and shared by all callers, who must not delete it.
    static std::unique_ptr<Texture2D> t(Solid("UnityWhite", {255, 255, 255, 255}));
    return t.get();
}

Texture2D* Texture2D::blackTexture() {
    static std::unique_ptr<Texture2D> t(Solid("UnityBlack", {0, 0, 0, 255}));
    return t.get();
}

}  // namespace arbook
