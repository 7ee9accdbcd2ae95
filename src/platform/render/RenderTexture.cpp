#include "platform/render/RenderTexture.h"

#include "platform/core/Log.h"

namespace arbook {

namespace {
Ref<RenderTexture>& Active() {
    static Ref<RenderTexture> active;
    return active;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format, std::string name)
    : Texture(std::move(name)), width_(width), height_(height), depth_(depth), format_(format) {}

RenderTexture::~RenderTexture() { Release(); }

bool RenderTexture::Fixed(const char* what) const {
    if (!IsCreated()) return false;
    Log::Error(std::string("Setting ") + what + " of already created render texture is not supported!");
    return true;
}

void RenderTexture::set_width(int w) {
    if (!Fixed("width")) width_ = w;
}
void RenderTexture::set_height(int h) {
    if (!Fixed("height")) height_ = h;
}
void RenderTexture::set_depth(int d) {
    if (!Fixed("depth")) depth_ = d;
}
void RenderTexture::set_format(RenderTextureFormat f) {
    if (!Fixed("format")) format_ = f;
}

bool RenderTexture::Create() {
    if (!IsAlive()) return false;
    if (gpu_.Existing() != 0) return true;
    if (width_ <= 0 || height_ <= 0) {
        Log::Error("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    RenderTargetDesc desc{name(), width_, height_, depth_, int(format_)};
    gpu_.Set(Graphics::device().CreateRenderTarget(desc), 1);
    return IsCreated();
}

void RenderTexture::Release() { gpu_.Release(); }

void RenderTexture::PrepareForDraw() {
    if (!IsCreated()) Create();
}

void RenderTexture::DestroyAsset() {
    Release();
    if (Active().get() == this) Active().reset();
    MarkDestroyed();
}

RenderTexture* RenderTexture::active() { return Active().get(); }
void RenderTexture::set_active(RenderTexture* rt) { Active() = rt; }

}  // namespace arbook
