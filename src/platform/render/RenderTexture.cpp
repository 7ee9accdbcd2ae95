/*
 * Ties a texture that cameras draw into to a render target on the device. Size, depth and format
 * are plain fields until Create turns them into a target; from then until Release the setters log
 * an error and leave them alone. Drawing goes through PrepareForDraw, which creates the target on
 * demand. One shared slot holds the active texture, and DestroyAsset empties it when it points at
 * the texture being destroyed. The loader at the end builds such textures from JSON, leaving the
 * device untouched.
 */
#include "platform/render/RenderTexture.h"

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"

namespace arbook {

namespace {
// A function-local static is built on first use, so code running during static initialisation can
// reach the slot too.
Ref<RenderTexture>& Active() {
    static Ref<RenderTexture> active;
    return active;
}
}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format, std::string name)
    : Texture(std::move(name)), width_(width), height_(height), depth_(depth), format_(format) {}

RenderTexture::~RenderTexture() { Release(); }

// True means the caller must not write its field: the live target was made from the old value, and
// the two would disagree. Release first, then set, then Create.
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

// Calling it again while a target exists changes nothing and returns true. A dead object gets no
// target, and a width or height of 0 or less is logged and refused before the device is asked.
bool RenderTexture::Create() {
    if (!IsAlive()) return false;
    if (gpu_.Existing() != 0) return true;
    if (width_ <= 0 || height_ <= 0) {
        Log::Error("RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    RenderTargetDesc desc{name(), width_, height_, depth_, int(format_)};
    gpu_.Set(Graphics::device().CreateRenderTarget(desc), 1);
    // Read back from the handle, so a device that hands out 0 makes this false.
    return IsCreated();
}

void RenderTexture::Release() { gpu_.Release(); }

// A failed Create is not reported to the caller, so a texture of bad size logs its error again at
// each draw.
void RenderTexture::PrepareForDraw() {
    if (!IsCreated()) Create();
}

void RenderTexture::DestroyAsset() {
    Release();
    // Another texture that is active stays active.
    if (Active().get() == this) Active().reset();
    MarkDestroyed();
}

RenderTexture* RenderTexture::active() { return Active().get(); }
void RenderTexture::set_active(RenderTexture* rt) { Active() = rt; }

ARBOOK_REGISTER_ENUM(RenderTextureFormat, {{"ARGB32", RenderTextureFormat::ARGB32},
                                           {"Depth", RenderTextureFormat::Depth},
                                           {"ARGBHalf", RenderTextureFormat::ARGBHalf},
                                           {"Default", RenderTextureFormat::Default},
                                           {"R8", RenderTextureFormat::R8},
                                           {"RGB565", RenderTextureFormat::RGB565}});

// {"width", "height", "depth" (0, 16 or 24), "format"}: made, not created; drawing creates it.
ARBOOK_REGISTER_ASSET_LOADER(RenderTexture, {".rendertexture.json"},
                             [](const AssetLoadContext& ctx) -> std::shared_ptr<RenderTexture> {
                                 const nlohmann::json j = ctx.ReadJson();
                                 // Zero, negative, fractional, quoted or absent sizes are all
                                 // refused, and the error names the key as a path such as
                                 // "/width".
                                 auto size = [&](const char* key) {
                                     if (!j.contains(key) || !j[key].is_number_integer() ||
                                         j[key].get<int>() <= 0)
                                         ctx.Fail("expected a positive integer", std::string("/") + key);
                                     return j[key].get<int>();
                                 };
                                 const int w = size("width"), h = size("height");
                                 // The default covers an absent key; a string here makes value()
                                 // throw a type error instead.
                                 const int depth = j.value("depth", 24);
                                 if (depth != 0 && depth != 16 && depth != 24 && depth != 32)
                                     ctx.Fail("depth must be 0, 16, 24 or 32", "/depth");
                                 auto format = RenderTextureFormat::Default;
                                 if (j.contains("format")) {
                                     static const std::pair<const char*, RenderTextureFormat> names[] = {
                                         {"ARGB32", RenderTextureFormat::ARGB32},
                                         {"Depth", RenderTextureFormat::Depth},
                                         {"ARGBHalf", RenderTextureFormat::ARGBHalf},
                                         {"Default", RenderTextureFormat::Default},
                                         {"R8", RenderTextureFormat::R8},
                                         {"RGB565", RenderTextureFormat::RGB565}};
                                     bool found = false;
                                     for (auto& [n, f] : names)
                                         if (j["format"] == n) format = f, found = true;
                                     if (!found) ctx.Fail("unknown format " + j["format"].dump(), "/format");
                                 }
                                 return std::make_shared<RenderTexture>(w, h, depth, format, ctx.path);
                             });

}  // namespace arbook
