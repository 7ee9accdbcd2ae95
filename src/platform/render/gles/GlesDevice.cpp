/*
 * Draws views with OpenGL ES 3. Meshes, textures, video pictures and render targets become GL
 * objects kept under numeric handles, and must be uploaded before the view that uses them, as
 * drawing only looks handles up. DrawView prepares view-wide values, binds and clears the target,
 * then passes each item to the particle renderer or to Draw, which picks geometry, state and a
 * program variant. state_ caches GL bindings, so DrawView and the upload methods invalidate it
 * after binding things directly. Programs, samplers, default textures and glyph geometry are made
 * on first use and kept.
 */
#include "platform/render/gles/GlesDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoTexture.h"
#include "platform/render/gles/EglHeadlessPlatform.h"
#include "platform/render/gles/GlesError.h"
#include "platform/render/gles/GlesFont.h"
#include "platform/render/gles/GlesFontLibrary.h"
#include "platform/render/gles/GlesParticleRenderer.h"
#include "platform/render/gles/GlesProgram.h"
#include "platform/render/gles/GlesShaderSource.h"
#include "platform/render/gles/GlesVideo.h"
#include "platform/render/gles/SdlWindowPlatform.h"

namespace arbook {

namespace {

// Interleaved vertex: position, normal, colour, two texture-coordinate channels, tangent (zero
// when the mesh has none: shaders then take the frame from the texture coordinates).
struct Vertex {
    // Eighteen floats, 72 bytes. UploadGeometry fills the members with memcpy and describes them
    // to GL through offsetof and sizeof, so a new member also needs its own attribute there.
    float position[3];
    float normal[3];
    float color[4];
    float uv0[2];
    float uv1[2];
    float tangent[4];
};

// The joints a vertex follows, in a stream of its own so that rigid meshes carry none.
struct SkinVertex {
    // Stay integers in the shader, as UploadMesh binds them with glVertexAttribIPointer.
    uint16_t joints[4];
    float weights[4];
};

// Display colours (gamma 2) to the linear light the lit shaders add up.
Vec3 Linear(const Color& c) { return Vec3(c) * Vec3(c); }

}  // namespace

// The GL objects behind one handle; kind tells which of the members are in use. There is no
// destructor that deletes them, so Free has to be called before a Resource is dropped, or its GL
// objects stay behind.
struct GlesDevice::Resource {
    Kind kind;
    std::string name;
    // Meshes.
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint skinVbo = 0;     // joints and weights, when the mesh has them
    GLuint smoothVbo = 0;   // normals averaged over vertices at one place, made for outlines
    uint64_t smoothOf = 0;  // the mesh version they were made from
    uint64_t meshVersion = 0;
    std::vector<Mesh::SubMesh> subMeshes;
    // Textures and targets (the target's colour texture).
    GLuint texture = 0;
    bool mips = false;
    bool opaque = false;  // every texel has full alpha (uploaded textures)
    bool yuv = false;     // a video picture's planes, sampled as RGB by program variants
    GlesYuvLayout yuvLayout;
    int width = 0, height = 0;
    // Targets, and textures read as the source of a copy.
    GLuint fbo = 0, depth = 0;

    // Needs the device's context to be current. The names are set to 0 afterwards, so a second
    // call deletes nothing.
    void Free() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (skinVbo) glDeleteBuffers(1, &skinVbo);
        if (smoothVbo) glDeleteBuffers(1, &smoothVbo);
        if (texture) glDeleteTextures(1, &texture);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
        vao = vbo = ibo = skinVbo = smoothVbo = texture = fbo = depth = 0;
    }
};

// Glyph quads of one TextMesh, cached under its address. owner tells whether that text still
// exists, and key records the values the quads were laid out from.
struct GlesDevice::TextGeometry {
    Ref<TextMesh> owner;
    std::string key;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint atlas = 0;  // the font's glyph texture, owned by the device
    int indexCount = 0;
    // The atlas is left out, as other texts in the same font draw with it.
    void Free() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

GlesDevice::GlesDevice(std::unique_ptr<GlesPlatform> platform) : platform_(std::move(platform)) {
    platform_->MakeCurrent();
    // Rows are passed without padding at any width. GL's default alignment of 4 would take a
    // single-channel row of 5 bytes as 8 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlesDevice::~GlesDevice() {
    // The names deleted below belong to this context, so it has to be current first. The particle
    // renderer and the programs are also dropped here, while it is known to be.
    platform_->MakeCurrent();
    for (auto& [h, r] : resources_) r->Free();
    resources_.clear();
    for (auto& [k, t] : texts_) t->Free();
    texts_.clear();
    for (auto& [f, t] : fontTextures_) glDeleteTextures(1, &t);
    particles_.reset();
    programs_.clear();
    if (jointsUbo_) glDeleteBuffers(1, &jointsUbo_);
    for (auto& [k, t] : defaults_) glDeleteTextures(1, &t);
    for (auto& [k, s] : samplers_) glDeleteSamplers(1, &s);
    if (backFbo_) glDeleteFramebuffers(1, &backFbo_);
    if (backColor_) glDeleteTextures(1, &backColor_);
    if (backDepth_) glDeleteRenderbuffers(1, &backDepth_);
}

std::shared_ptr<GlesDevice> GlesDevice::CreateHeadless() {
    return std::make_shared<GlesDevice>(std::make_unique<EglHeadlessPlatform>());
}

std::shared_ptr<GlesDevice> GlesDevice::CreateWindowed(int width, int height) {
    return std::make_shared<GlesDevice>(std::make_unique<SdlWindowPlatform>(width, height));
}

// Null for an unknown handle and for one of another kind, so a texture's handle cannot be taken
// for a mesh.
GlesDevice::Resource* GlesDevice::Find(GpuHandle h, Kind kind) {
    auto it = resources_.find(h);
    return it != resources_.end() && it->second->kind == kind ? it->second.get() : nullptr;
}

int GlesDevice::LiveCount(Kind kind) const {
    return static_cast<int>(std::count_if(resources_.begin(), resources_.end(),
                                          [&](auto& p) { return p.second->kind == kind; }));
}

// A running total for the kind: Release does not lower it, unlike LiveCount, which counts what
// exists now.
int GlesDevice::uploads(Kind kind) const { return uploads_[static_cast<int>(kind)]; }

// Refills the mesh behind `existing` when there is one, else makes a new entry; the caller has to
// keep the returned handle. Skinning data goes into a second buffer on the same vertex array.
GpuHandle GlesDevice::UploadMesh(const Mesh& mesh, GpuHandle existing) {
    platform_->MakeCurrent();
    Resource* r = Find(existing, Kind::Mesh);
    if (!r) {
        existing = next_++;
        auto res = std::make_unique<Resource>();
        res->kind = Kind::Mesh;
        r = res.get();
        resources_[existing] = std::move(res);
    }
    r->name = mesh.name();
    const auto& tris = mesh.triangles();
    UploadGeometry(r->vao, r->vbo, r->ibo, mesh.vertices(), mesh.normals(), mesh.colors(), mesh.uv(0),
                   mesh.uv(1), std::vector<uint32_t>(tris.begin(), tris.end()), &mesh.tangents());
    const auto& weights = mesh.boneWeights();
    // UploadGeometry left no vertex array bound, and the attribute calls below are recorded in the
    // one that is.
    glBindVertexArray(r->vao);
    // Weights are used only when there is one set for each vertex; otherwise the attribute would
    // be read past the end of the buffer.
    if (!weights.empty() && weights.size() == mesh.vertices().size()) {
        std::vector<SkinVertex> skin(weights.size());
        for (size_t i = 0; i < weights.size(); ++i)
            for (int k = 0; k < 4; ++k) {
                const int j = weights[i].boneIndex[k];
                // Clamped before the narrowing cast, since -1 would turn into 65535, and kept
                // below MaxJoints, the size of the shader's joint array.
                skin[i].joints[k] = uint16_t(std::clamp(j, 0, GlesProgram::MaxJoints - 1));
                skin[i].weights[k] = weights[i].weight[k];
            }
        if (!r->skinVbo) glGenBuffers(1, &r->skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, r->skinVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(skin.size() * sizeof(SkinVertex)), skin.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(GlesProgram::Joints);
        glVertexAttribIPointer(GlesProgram::Joints, 4, GL_UNSIGNED_SHORT, sizeof(SkinVertex),
                               reinterpret_cast<const void*>(offsetof(SkinVertex, joints)));
        glEnableVertexAttribArray(GlesProgram::Weights);
        glVertexAttribPointer(GlesProgram::Weights, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                              reinterpret_cast<const void*>(offsetof(SkinVertex, weights)));
    } else {
        // The vertex array may be reused from an upload that had weights; left on, the attributes
        // would still read that older buffer.
        glDisableVertexAttribArray(GlesProgram::Joints);
        glDisableVertexAttribArray(GlesProgram::Weights);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    r->meshVersion = mesh.version();
    r->subMeshes = mesh.subMeshes();
    // The calls above changed bindings that the cache does not know about.
    state_.Invalidate();
    ++uploads_[static_cast<int>(Kind::Mesh)];
    return existing;
}

// Packs separate attribute lists into one interleaved buffer and uploads it with its 32-bit
// indices. Lists shorter than the positions are filled up with a normal of (0, 0, -1), white, zero
// texture coordinates and a zero tangent, so callers may pass empty ones, as Text does for normals
// and uv1. The callers invalidate state_ afterwards.
void GlesDevice::UploadGeometry(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<Vec3>& pos,
                                const std::vector<Vec3>& nrm, const std::vector<Color>& col,
                                const std::vector<Vec2>& uv0, const std::vector<Vec2>& uv1,
                                const std::vector<uint32_t>& idx, const std::vector<Vec4>* tangents) {
    // The three names are made together, so a vertex array that exists means the buffers do too.
    if (!vao) {
        glGenVertexArrays(1, &vao);
        glGenBuffers(1, &vbo);
        glGenBuffers(1, &ibo);
    }
    std::vector<Vertex> verts(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        Vertex& v = verts[i];
        std::memcpy(v.position, &pos[i], sizeof v.position);
        const Vec3 n = i < nrm.size() ? nrm[i] : Vec3(0, 0, -1);
        std::memcpy(v.normal, &n, sizeof v.normal);
        const Color c = i < col.size() ? col[i] : Color(1);
        std::memcpy(v.color, &c, sizeof v.color);
        const Vec2 a = i < uv0.size() ? uv0[i] : Vec2(0), b = i < uv1.size() ? uv1[i] : Vec2(0);
        std::memcpy(v.uv0, &a, sizeof v.uv0);
        std::memcpy(v.uv1, &b, sizeof v.uv1);
        const Vec4 t = tangents && i < tangents->size() ? (*tangents)[i] : Vec4(0);
        std::memcpy(v.tangent, &t, sizeof v.tangent);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(Vertex)), verts.data(), GL_STATIC_DRAW);
    auto attrib = [](GLuint loc, int n, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
    };
    attrib(GlesProgram::Position, 3, offsetof(Vertex, position));
    attrib(GlesProgram::Normal, 3, offsetof(Vertex, normal));
    attrib(GlesProgram::VertexColor, 4, offsetof(Vertex, color));
    attrib(GlesProgram::Uv0, 2, offsetof(Vertex, uv0));
    attrib(GlesProgram::Uv1, 2, offsetof(Vertex, uv1));
    attrib(GlesProgram::Tangent, 4, offsetof(Vertex, tangent));
    // The index buffer's binding is part of the vertex array's state. It has to be bound while the
    // array is, and drawing then needs only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

// Returns the text's glyph quads, laid out again only when a value that shapes them has changed.
// Null means the font was not found, and Geometry then falls back to the item's mesh.
GlesDevice::TextGeometry* GlesDevice::Text(const TextMesh& text) {
    const GlesFont* font = GlesFontLibrary::Get(text.font);
    if (!font) return nullptr;
    // A reference into the map: a new font's entry starts as 0, and the name generated below is
    // stored through it. The atlas is uploaded once for each font.
    GLuint& atlas = fontTextures_[font];
    if (!atlas) {
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlesFont::AtlasSize, GlesFont::AtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     font->atlasRgba().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        state_.Invalidate();
    }
    const Color c = text.color();
    // The zero bytes keep font and text apart: without them font "A" with text "BC" and font "AB"
    // with text "C" would share a beginning.
    const std::string key = text.font + '\0' + text.text() + '\0' + std::to_string(text.lineHeight()) + ' ' + std::to_string(text.lineSpacing()) +
                            ' ' + std::to_string(int(text.anchor())) + ' ' + std::to_string(int(text.alignment())) + ' ' +
                            std::to_string(c.x) + ' ' + std::to_string(c.y) + ' ' + std::to_string(c.z) + ' ' +
                            std::to_string(c.w);
    auto& slot = texts_[&text];
    // A new TextMesh can be allocated at the address of one that is gone. The owner then no longer
    // matches, and the old quads are freed rather than drawn for the new text.
    if (!slot || slot->owner.get() != &text) {
        if (slot) slot->Free();
        slot = std::make_unique<TextGeometry>();
        slot->owner = const_cast<TextMesh*>(&text);
    }
    if (slot->key != key) {
        const auto layout = font->LayOut(text.text(), text.lineHeight(), text.lineSpacing(), text.anchor(),
                                          text.alignment(), c);
        UploadGeometry(slot->vao, slot->vbo, slot->ibo, layout.positions, {}, layout.colors, layout.uvs, {},
                       layout.indices);
        state_.Invalidate();
        slot->key = key;
        slot->atlas = atlas;
        slot->indexCount = static_cast<int>(layout.indices.size());
    }
    return slot.get();
}

// Sends a texture's pixels and notes what later drawing needs to know: whether it has mipmaps, and
// whether every texel is opaque, which BlitSource requires.
GpuHandle GlesDevice::UploadTexture(const Texture2D& texture, GpuHandle existing) {
    platform_->MakeCurrent();
    Resource* r = Find(existing, Kind::Texture);
    if (!r) {
        existing = next_++;
        auto res = std::make_unique<Resource>();
        res->kind = Kind::Texture;
        r = res.get();
        resources_[existing] = std::move(res);
        glGenTextures(1, &r->texture);
    }
    r->name = texture.name();
    glBindTexture(GL_TEXTURE_2D, r->texture);
    // A texture of no size still gets one texel, so that its GL texture has an image to sample.
    const int w = std::max(texture.width(), 1), h = std::max(texture.height(), 1);
    const auto& px = texture.GetPixels32();  // rows bottom-up, as GL wants them
    static_assert(sizeof(Color32) == 4);
    // Stays false when there are no pixels to send, because the storage allocated then has
    // undefined contents.
    r->opaque = false;
    if (px.size() >= static_cast<size_t>(w) * h) {
        uint8_t alpha = 255;
        // ANDing keeps 255 only if each alpha is 255; a single 128 leaves 128. The flag on the
        // texture skips this pass over all pixels.
        if (!texture.opaqueByConstruction)
            for (size_t i = 0, n = static_cast<size_t>(w) * h; i < n; ++i) alpha &= px[i].a;
        r->opaque = alpha == 255;
        // At an unchanged size the storage is overwritten in place; otherwise it is allocated
        // anew.
        if (r->width == w && r->height == h)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    r->width = w;
    r->height = h;
    r->mips = texture.mipChain();
    // The smaller levels are derived from level 0, so they are made again after each upload.
    if (r->mips) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    state_.Invalidate();
    ++uploads_[static_cast<int>(Kind::Texture)];
    return existing;
}

// Uploads the planes of a video picture into a texture marked as yuv, which makes Defines choose
// program variants that convert it. The returned handle can differ from `existing`, so the caller
// must store it.
GpuHandle GlesDevice::UploadVideoTexture(const VideoTexture& texture, GpuHandle existing) {
    if (!texture.hasPlanes()) return existing;
    platform_->MakeCurrent();
    Resource* r = Find(existing, Kind::Texture);
    // An ordinary texture under this handle is not turned into a video one; it is released and a
    // new entry takes its place.
    if (!r || !r->yuv) {
        if (r) Release(existing);
        existing = next_++;
        auto res = std::make_unique<Resource>();
        res->kind = Kind::Texture;
        res->yuv = true;
        r = res.get();
        resources_[existing] = std::move(res);
        glGenTextures(1, &r->texture);
    }
    r->name = texture.name();
    if (!UploadYuvFrame(r->texture, texture.frame(), r->yuvLayout)) {
        // insert reports whether the name is new, so the message appears once for each texture
        // name rather than with each frame.
        if (fallbackWarned_.insert("video texture " + r->name).second)
            Log::Error("Video texture \"" + r->name + "\" of " + std::to_string(texture.width()) + "x" +
                       std::to_string(texture.height()) + " pixels is larger than this GPU draws");
        // With handle 0 the texture has nothing to sample, and TextureFor uses the fallback
        // texture for it.
        Release(existing);
        return 0;
    }
    r->width = texture.width();
    r->height = texture.height();
    state_.Invalidate();
    ++uploads_[static_cast<int>(Kind::Texture)];
    return existing;
}

// Makes a colour texture, and a depth buffer if wanted, joined in a framebuffer. The handle is
// given out only once the framebuffer has proved complete; each failure is logged and returns 0.
GpuHandle GlesDevice::CreateRenderTarget(const RenderTargetDesc& desc) {
    platform_->MakeCurrent();
    if (desc.width <= 0 || desc.height <= 0) {
        Log::Error("Render texture \"" + desc.name + "\" of " + std::to_string(desc.width) + "x" +
                   std::to_string(desc.height) + " pixels cannot be created");
        return 0;
    }
    auto res = std::make_unique<Resource>();
    Resource* r = res.get();
    r->kind = Kind::RenderTarget;
    r->name = desc.name;
    r->width = desc.width;
    r->height = desc.height;
    glGenTextures(1, &r->texture);
    glBindTexture(GL_TEXTURE_2D, r->texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, desc.width, desc.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &r->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, r->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r->texture, 0);
    // Any positive number of bits gives the same 24-bit depth with 8 bits of stencil. The outline
    // drawing relies on that stencil.
    if (desc.depthBits > 0) {
        glGenRenderbuffers(1, &r->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, r->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, r->depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // Needed before returning: destroying the Resource would not delete its GL objects.
        r->Free();
        Log::Error("Render texture \"" + desc.name + "\" is not a complete framebuffer on this device");
        return 0;
    }
    // A new target reads as transparent black until something draws into it.
    glBindFramebuffer(GL_FRAMEBUFFER, r->fbo);
    // glClear keeps to the scissor rectangle, so one left on would clear only part of the target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GpuHandle h = next_++;
    resources_[h] = std::move(res);
    ++uploads_[static_cast<int>(Kind::RenderTarget)];
    return h;
}

// Handles that are not in the table are ignored, so releasing one twice does nothing the second
// time.
void GlesDevice::Release(GpuHandle handle) {
    auto it = resources_.find(handle);
    if (it == resources_.end()) return;
    platform_->MakeCurrent();
    it->second->Free();
    resources_.erase(it);
}

// Makes sure the device's own screen framebuffer exists at this size. At the same size the picture
// is kept, which ReadPixels depends on; a new size reallocates both buffers and starts from opaque
// black.
void GlesDevice::EnsureBackBuffer(int width, int height) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (backFbo_ && backWidth_ == width && backHeight_ == height) return;
    if (!backFbo_) {
        glGenFramebuffers(1, &backFbo_);
        glGenTextures(1, &backColor_);
        glGenRenderbuffers(1, &backDepth_);
    }
    glBindTexture(GL_TEXTURE_2D, backColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindRenderbuffer(GL_RENDERBUFFER, backDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw GlesError("the screen's framebuffer of " + std::to_string(width) + "x" + std::to_string(height) +
                        " is not complete on this device");
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Recorded only after the completeness check, so after a throw the next call does not take the
    // size for ready.
    backWidth_ = width;
    backHeight_ = height;
}

// Handle 0 means the device's own back buffer, not GL's framebuffer 0. The choice is kept in
// targetFbo_, so that Blit can restore the read binding after pointing it at a texture.
void GlesDevice::BindTarget(GpuHandle target, int width, int height) {
    if (target == 0) {
        EnsureBackBuffer(width, height);
        targetFbo_ = backFbo_;
    } else {
        Resource* r = Find(target, Kind::RenderTarget);
        targetFbo_ = r ? r->fbo : 0;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
}

// Finds the GLSL for a shader by name. A name without a program is warned about once and gets the
// fallback, which has to be among the sources because its pointer is dereferenced unchecked.
const GlesShaderSource& GlesDevice::SourceFor(const Shader* shader) {
    const std::string& name = shader ? shader->name() : std::string("Hidden/InternalErrorShader");
    if (const GlesShaderSource* src = GlesShaderSource::Find(name)) return *src;
    if (fallbackWarned_.insert(name).second)
        Log::Warning("Shader \"" + name +
                     "\" has no OpenGL ES program; drawn with its main colour and texture");
    return *GlesShaderSource::Find("Hidden/Fallback");
}

// One program for each pair of source and defines, compiled on first use. The result is null for a
// variant that failed, also on later calls, and Draw then turns to the fallback.
GlesProgram* GlesDevice::Program(const GlesShaderSource& source, const std::string& defines) {
    const std::string key = source.name + '\n' + defines;
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    std::unique_ptr<GlesProgram> p;
    try {
        p = std::make_unique<GlesProgram>(source.name, source.vertex,
                                          YuvFragmentSource(source.fragment, defines), defines);
    } catch (const GlesError& e) {
        // Kept as a failure, so a broken source is reported once and not compiled every frame.
        Log::Error(std::string(e.what()) + "; drawn with its main colour and texture");
    }
    // Makes the cache assume nothing about what compiling left in use.
    state_.Invalidate();
    return (programs_[key] = std::move(p)).get();
}

// A 1 x 1 opaque texture for slots without an image; names other than those below give white. For
// "bump" the texel (128, 128, 255) reads as a normal pointing almost exactly along +z, which
// leaves a surface flat.
GLuint GlesDevice::DefaultTexture(const std::string& which) {
    auto it = defaults_.find(which);
    if (it != defaults_.end()) return it->second;
    uint8_t px[4] = {255, 255, 255, 255};
    if (which == "black") px[0] = px[1] = px[2] = 0;
    else if (which == "grey") px[0] = px[1] = px[2] = 128;
    else if (which == "bump") px[0] = px[1] = 128, px[2] = 255;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glBindTexture(GL_TEXTURE_2D, 0);
    return defaults_[which] = t;
}

// Looks the handle up without regard to kind, so the colour texture of a render target can be
// sampled as well. A texture that was not uploaded, or whose entry has no GL texture, gets the
// named default, or white if no name is given.
GLuint GlesDevice::TextureFor(const Texture* texture, const std::string& fallback, bool& mips) {
    mips = false;
    if (texture) {
        auto it = resources_.find(texture->gpuHandle());
        if (it != resources_.end() && it->second->texture) {
            mips = it->second->mips;
            return it->second->texture;
        }
    }
    return DefaultTexture(fallback.empty() ? "white" : fallback);
}

GLuint GlesDevice::SamplerFor(int wrap, int filter, bool mips) {
    // wrap 1, filter 2 with mipmaps gives 16 + 4 + 1 = 21. filter * 2 plus the mipmap bit is at
    // most 5, so two different settings cannot share a key.
    const int key = wrap * 16 + filter * 2 + (mips ? 1 : 0);
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    // Modes other than Repeat and Mirror, MirrorOnce among them, clamp to the edge.
    const GLint w = wrap == static_cast<int>(TextureWrapMode::Repeat)   ? GL_REPEAT
                    : wrap == static_cast<int>(TextureWrapMode::Mirror) ? GL_MIRRORED_REPEAT
                                                                        : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, w);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, w);
    const bool point = filter == static_cast<int>(FilterMode::Point);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    // The mipmap filters are used only for textures that have the levels: GL treats a texture with
    // missing levels as incomplete under such a filter, and it would not show its image. Bilinear
    // picks the nearest level, Trilinear blends two.
    GLint minf = point ? GL_NEAREST : GL_LINEAR;
    if (mips) minf = point ? GL_NEAREST_MIPMAP_NEAREST
                     : filter == static_cast<int>(FilterMode::Trilinear) ? GL_LINEAR_MIPMAP_LINEAR
                                                                        : GL_LINEAR_MIPMAP_NEAREST;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minf);
    return samplers_[key] = s;
}

namespace {

// Turns a factor number stored in a material into GL's constant. 5 and 10, for example, give
// source alpha and one minus source alpha, the usual transparency. Numbers outside 0 to 10 count
// as GL_ONE.
GLenum BlendFactor(float original) {
    switch (int(original)) {
        case 0:
            return GL_ZERO;
        case 1:
            return GL_ONE;
        case 2:
            return GL_DST_COLOR;
        case 3:
            return GL_SRC_COLOR;
        case 4:
            return GL_ONE_MINUS_DST_COLOR;
        case 5:
            return GL_SRC_ALPHA;
        case 6:
            return GL_ONE_MINUS_SRC_COLOR;
        case 7:
            return GL_DST_ALPHA;
        case 8:
            return GL_ONE_MINUS_DST_ALPHA;
        case 9:
            return GL_SRC_ALPHA_SATURATE;
        case 10:
            return GL_ONE_MINUS_SRC_ALPHA;
        default:
            return GL_ONE;
    }
}

// Asks the material's own table of values, so StateFor can tell a value that was set from one that
// was not.
bool Sets(const Material& m, std::string_view property) {
    return m.values().find(property) != m.values().end();
}

void SetBlend(GlesRenderState& rs, GlesBlend mode) {
    // Opaque also reaches the default branch below and gets factors, but they have no effect while
    // blending is off.
    rs.blend = mode != GlesBlend::Opaque;
    switch (mode) {
        case GlesBlend::Additive:
            // The alpha factors GL_ZERO and GL_ONE leave the target's alpha as it was, for this
            // mode and for Multiply: only the colour changes.
            rs.srcColor = GL_SRC_ALPHA, rs.dstColor = GL_ONE, rs.srcAlpha = GL_ZERO, rs.dstAlpha = GL_ONE;
            break;
        case GlesBlend::Premultiplied:
            rs.srcColor = GL_ONE, rs.dstColor = GL_ONE_MINUS_SRC_ALPHA, rs.srcAlpha = GL_ONE,
            rs.dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
            break;
        case GlesBlend::Multiply:
            rs.srcColor = GL_DST_COLOR, rs.dstColor = GL_ZERO, rs.srcAlpha = GL_ZERO, rs.dstAlpha = GL_ONE;
            break;
        default:
            // Alpha uses GL_ONE as its source factor so that coverage adds up: 0.5 drawn over 0.5
            // gives 0.5 + 0.5 * 0.5 = 0.75.
            rs.srcColor = GL_SRC_ALPHA, rs.dstColor = GL_ONE_MINUS_SRC_ALPHA, rs.srcAlpha = GL_ONE,
            rs.dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
            break;
    }
}

// The name of a define that says a texture property is set: "HAS_BumpMap".
std::string HasDefine(const std::string& property) {
    std::string d = "HAS" + property;
    // Characters that a macro name cannot hold become underscores: "_Main Tex" gives
    // "HAS_Main_Tex".
    for (auto& c : d)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
    return d;
}

}  // namespace

// Works out the fixed-function state for an item: the shader's own settings first, then whatever
// the material overrides. doubleSided and alphaTest are handed back because Defines needs them to
// choose the program variant.
GlesRenderState GlesDevice::StateFor(const GlesShaderSource& src, const Material& mat, const DrawItem& item,
                                     bool& doubleSided, bool& alphaTest) const {
    GlesRenderState rs;
    const bool transparent =
        mat.isTransparent() || mat.GetFloat("_Surface") > 0.5f || mat.GetFloat("_Mode") >= 2.0f;
    GlesBlend mode = src.blend;
    // Such a shader leaves the choice to the material: opaque unless one of the signs above says
    // transparent, then the mode that _Blend names.
    if (mode == GlesBlend::AlphaWhenTransparent) {
        mode = GlesBlend::Opaque;
        if (transparent) {
            const int urp = int(mat.GetFloat("_Blend"));
            mode = urp == 1   ? GlesBlend::Premultiplied
                   : urp == 2 ? GlesBlend::Additive
                   : urp == 3 ? GlesBlend::Multiply
                              : GlesBlend::Alpha;
        }
    }
    SetBlend(rs, mode);
    // Factors set on the material win over the mode, but only as a pair. The same factor then
    // serves colour and alpha, and One with Zero counts as no blending.
    if (Sets(mat, "_SrcBlend") && Sets(mat, "_DstBlend")) {
        rs.srcColor = rs.srcAlpha = BlendFactor(mat.GetFloat("_SrcBlend"));
        rs.dstColor = rs.dstAlpha = BlendFactor(mat.GetFloat("_DstBlend"));
        rs.blend = !(rs.srcColor == GL_ONE && rs.dstColor == GL_ZERO);
    }
    // Transparent surfaces test depth but leave it to the opaque ones.
    rs.depthWrite = Sets(mat, "_ZWrite") ? mat.GetFloat("_ZWrite") > 0.5f : src.zWrite && !rs.blend;
    rs.depthTest = src.zTest;
    GlesCull cull = src.cull;
    if (Sets(mat, "_Cull")) {
        const int c = int(mat.GetFloat("_Cull"));
        // 0 draws both sides, 1 culls the front, and other values cull the back.
        cull = c == 0 ? GlesCull::Off : c == 1 ? GlesCull::Front : GlesCull::Back;
    }
    rs.cullFace = cull == GlesCull::Off ? GL_NONE : cull == GlesCull::Front ? GL_FRONT : GL_BACK;
    // The engine's front faces wind clockwise; a mirroring transform turns them round.
    rs.frontFace = glm::determinant(Mat4(item.localToWorld)) < 0 ? GL_CCW : GL_CW;
    doubleSided = cull == GlesCull::Off;
    alphaTest = (mat.HasProperty("_Mode") && std::lround(mat.GetFloat("_Mode")) == 1) ||
                mat.GetFloat("_AlphaClip") > 0.5f;
    return rs;
}

// Builds the #define lines that select a program variant. The text is also part of the key in
// Program, so each added line multiplies the variants that may be compiled; the light count, for
// one, gives lit shaders a program for each number of lights.
std::string GlesDevice::Defines(const GlesShaderSource& src, const Material& mat, bool skinned,
                                bool alphaTest, bool doubleSided) const {
    std::string d;
    if (skinned)
        d += "#define SKINNED 1\n#define MAX_JOINTS " + std::to_string(GlesProgram::MaxJoints) + "\n";
    if (src.lit) d += "#define LIGHT_COUNT " + std::to_string(lightCount_) + "\n";
    if (alphaTest) d += "#define ALPHA_TEST 1\n";
    if (doubleSided) d += "#define DOUBLE_SIDED 1\n";
    for (const auto& [name, v] : mat.values())
        if (v.type == ShaderPropertyType::Texture && v.texture) {
            d += "#define " + HasDefine(name) + " 1\n";
            // Whether a texture is a video picture is known only from its uploaded entry, so it
            // has to be uploaded before the item is drawn.
            auto it = resources_.find(v.texture->gpuHandle());
            if (it != resources_.end() && it->second->yuv) d += YuvSamplerDefine(name);
        }
    return d;
}

// Packs the view's lights into the arrays that BindUniforms sends to lit shaders. Lights beyond
// MaxLights are left out, in the order the view lists them.
void GlesDevice::PrepareView(const ViewDraw& view) {
    lightCount_ = std::min(int(view.lights.size()), ViewDraw::MaxLights);
    for (int i = 0; i < lightCount_; ++i) {
        const ViewLight& l = view.lights[size_t(i)];
        const bool sun = l.type == LightType::Directional;
        // w tells the kinds apart: 0 for a directional light, 1 for one with a position.
        lightPositions_[i] = Vec4(l.position, sun ? 0.0f : 1.0f);
        lightDirections_[i] = Vec4(glm::normalize(l.direction), 0);
        // The colour is as displayed; the intensity scales the light itself.
        lightColors_[i] = Vec4(Linear(l.color) * l.intensity, 1);
        const bool spot = l.type == LightType::Spot;
        // x is the inverse squared range: a range of 10 gives 0.01. For a spot, y is the outer
        // cosine and z the slope between the cones: 0.9 and 0.8 give 10, and the 1e-4 floor
        // prevents a division by zero when both are equal. Other lights get -2, which is below any
        // cosine.
        lightParams_[i] =
            Vec4(1.0f / (l.range * l.range), spot ? l.cosOuter : -2.0f,
                 spot ? 1.0f / std::max(l.cosInner - l.cosOuter, 1e-4f) : 0.0f, spot ? 1.0f : 0.0f);
    }
}

// Draws one view from start to finish. The order matters: the view pointer, matrix and lights are
// set before anything is drawn, because BlitSource, MaskOutlines and BindUniforms read them from
// members, and the target is bound before it is cleared.
void GlesDevice::DrawView(const ViewDraw& view) {
    platform_->MakeCurrent();
    // Each program remembers the serial it was last filled for, so a new number makes all of them
    // take the new view's values.
    ++viewSerial_;
    view_ = &view;
    viewProjection_ = view.projection * view.worldToCamera;
    // Joints are recognised by address only, and another view may hold different matrices at the
    // same address.
    lastJoints_ = nullptr;
    outlinesMasked_ = false;
    PrepareView(view);
    BindTarget(view.target, view.targetWidth, view.targetHeight);
    const RectInt& vp = view.viewport;
    glViewport(vp.x, vp.y, vp.width, vp.height);
    // A camera clears and draws only inside its viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    GLbitfield clear = 0;
    if (view.clearFlags == CameraClearFlags::Skybox || view.clearFlags == CameraClearFlags::SolidColor) {
        glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
        // Stencil is cleared along with depth, so that outline marks from an earlier view do not
        // carry over.
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    } else if (view.clearFlags == CameraClearFlags::Depth) {
        clear = GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    // A camera image copied over the whole view first leaves nothing of the clear colour; not
    // clearing it also spares the copy a wait for the clear (the rasteriser finishes the
    // commands that write a copy's destination first).
    if ((clear & GL_COLOR_BUFFER_BIT) && !view.items.empty() && copyCameraImages_ && view.items[0].material &&
        SourceFor(view.items[0].material->shader()).blit) {
        int rect[4];
        // The copy may be mirrored, with its first edge beyond its second, so min and max find the
        // real borders. The clear is skipped only if the copy covers the viewport on all four
        // sides.
        if (BlitSource(view.items[0], rect) && std::min(rect[0], rect[2]) <= vp.x &&
            std::min(rect[1], rect[3]) <= vp.y && std::max(rect[0], rect[2]) >= vp.x + vp.width &&
            std::max(rect[1], rect[3]) >= vp.y + vp.height)
            clear &= ~GLbitfield(GL_COLOR_BUFFER_BIT);
    }
    if (clear) {
        // glClear obeys the write masks, so they are opened first.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(0xff);
        glClearStencil(0);
        glClear(clear);
    }
    // The clear and its masks bypassed the cache, so the first item sets its state in full.
    state_.Invalidate();
    RectInt scissor = vp;
    for (const DrawItem& item : view.items) {
        // UI in a scroll view draws only inside its viewport.
        if (const RectInt cut = ClipScissor(view, item); !(cut == scissor)) {
            scissor = cut;
            glScissor(cut.x, cut.y, cut.width, cut.height);
        }
        // With an empty rectangle nothing of the item can show.
        if (scissor.width <= 0 || scissor.height <= 0) continue;
        if (item.particles) {
            DrawParticles(*item.particles, view, viewProjection_);
            state_.Invalidate();  // the particle renderer sets its own state
        } else {
            Draw(item);
        }
    }
    // Leave the masks as clears and uploads expect them.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
    state_.Invalidate();
    // The view belongs to the caller, and the pointer must not outlast this call.
    view_ = nullptr;
}

// Finds what to draw for an item: a text's glyph quads if it has any, else a submesh of its
// uploaded mesh. On success just one of mesh and glyphs is set. False means there is nothing to
// draw: an unknown mesh, a submesh out of range or no indices.
bool GlesDevice::Geometry(const DrawItem& item, Resource*& mesh, TextGeometry*& glyphs, GLuint& vao,
                          int& indexStart, int& indexCount) {
    mesh = nullptr;
    glyphs = item.text ? Text(*item.text) : nullptr;
    indexStart = indexCount = 0;
    if (glyphs) {
        vao = glyphs->vao;
        indexCount = glyphs->indexCount;
    } else {
        mesh = Find(item.mesh, Kind::Mesh);
        if (!mesh || item.subMesh < 0 || item.subMesh >= static_cast<int>(mesh->subMeshes.size()))
            return false;
        vao = mesh->vao;
        indexStart = mesh->subMeshes[size_t(item.subMesh)].indexStart;
        indexCount = mesh->subMeshes[size_t(item.subMesh)].indexCount;
    }
    return indexCount > 0;
}

// Draws one item: geometry, then state, program, uniforms and joints, then the draw call. Items
// without a material or geometry are skipped silently.
void GlesDevice::Draw(const DrawItem& item) {
    if (!item.material) return;
    Resource* mesh = nullptr;
    TextGeometry* glyphs = nullptr;
    GLuint vao = 0;
    int indexStart = 0, indexCount = 0;
    if (!Geometry(item, mesh, glyphs, vao, indexStart, indexCount)) return;
    const Material& mat = *item.material;
    const GlesShaderSource* src = &SourceFor(mat.shader());
    bool doubleSided = false, alphaTest = false;
    GlesRenderState rs = StateFor(*src, mat, item, doubleSided, alphaTest);
    // The mesh must have weights on the device too, otherwise the skinned variant would read
    // attributes that are not there.
    const bool skinned = item.joints && item.jointCount > 0 && mesh && mesh->skinVbo;
    GlesProgram* program = Program(*src, Defines(*src, mat, skinned, alphaTest, doubleSided));
    // The variant did not compile, so state and defines are worked out again for the fallback
    // source. If that has no program either, the item is left out.
    if (!program) {
        src = GlesShaderSource::Find("Hidden/Fallback");
        rs = StateFor(*src, mat, item, doubleSided, alphaTest);
        program = Program(*src, Defines(*src, mat, skinned, false, doubleSided));
        if (!program) return;
    }
    // An exact copy replaces the shaded quad and counts in blits_, not in drawCalls_. When Blit
    // declines, the item is drawn the ordinary way.
    if (src->blit && copyCameraImages_ && mesh && Blit(item)) return;
    if (src->outline && mesh) {
        // Done before this item's state is applied, since the mask pass sets state, program and
        // vertex array of its own.
        if (!outlinesMasked_) MaskOutlines();
        SmoothNormals(*mesh, item.meshData);
        // The mask pass wrote 1 inside the silhouettes, so the outline appears only outside them.
        rs.stencilFunc = GL_NOTEQUAL;
        rs.stencilRef = 1;
    }
    state_.Apply(rs);
    state_.UseProgram(program->id());
    BindUniforms(*program, *src, mat, item, glyphs);
    if (skinned) UploadJoints(item);
    state_.BindVertexArray(vao);
    // With an index buffer bound this is a byte offset: index 6 lies at 6 * 4 = 24.
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(indexStart) * sizeof(GLuint)));
    ++drawCalls_;
}

// Fills a program's uniforms, sending again only what may have changed. A program object keeps its
// values between draws, so view values are sent once per view and material values when the
// material or its version differs from last time. Object matrices and textures are set for every
// draw, since items differ in the first and programs share the texture units.
void GlesDevice::BindUniforms(GlesProgram& program, const GlesShaderSource& src, const Material& mat,
                              const DrawItem& item, const TextGeometry* glyphs) {
    const ViewDraw& view = *view_;
    const bool newView = program.boundView != viewSerial_;
    const bool newMaterial =
        program.boundMaterial != mat.instanceId() || program.boundMaterialVersion != mat.version();
    // Recorded only after both comparisons above have been made.
    program.boundView = viewSerial_;
    program.boundMaterial = mat.instanceId();
    program.boundMaterialVersion = mat.version();
    const Shader* shader = mat.shader();
    const bool fallback = src.name == "Hidden/Fallback";
    // The fallback shows the material's own main colour and texture, whatever they are called.
    auto property = [&](const GlesProgram::Uniform& u) -> const std::string& {
        if (fallback && shader) {
            if (u.property == "_Color") return shader->mainColorName();
            if (u.property == "_MainTex") return shader->mainTextureName();
        }
        return u.property;
    };
    const RectInt& vp = view.viewport;
    using S = GlesProgram::Source;
    for (const auto& u : program.uniforms()) {
        switch (u.source) {
            case S::ObjectToWorld:
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(item.localToWorld));
                break;
            case S::WorldToObject: {
                const Mat4 inv = glm::inverse(item.localToWorld);
                glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(inv));
                break;
            }
            case S::NormalMatrix: {
                // The inverse transpose keeps normals perpendicular to the surface under uneven
                // scaling, where the plain matrix would tilt them.
                const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.localToWorld));
                glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(nm));
                break;
            }
            case S::MaterialTexture: {
                // A text samples its font's atlas in place of the material's main texture. Text
                // generates mipmaps for each atlas, so the trilinear sampler has its levels.
                if (glyphs && u.property == "_MainTex") {
                    state_.BindTexture(
                        u.textureUnit, glyphs->atlas,
                        SamplerFor(int(TextureWrapMode::Clamp), int(FilterMode::Trilinear), true));
                    break;
                }
                const Texture* t = mat.GetTexture(property(u));
                const ShaderProperty* decl = shader ? shader->FindProperty(property(u)) : nullptr;
                bool mips = false;
                // With no texture set, the default that the shader declares for the property is
                // used, for example "bump".
                const GLuint tex = TextureFor(t, decl ? decl->defaultTexture : "white", mips);
                state_.BindTexture(
                    u.textureUnit, tex,
                    t ? SamplerFor(int(t->wrapMode), int(t->filterMode), mips)
                      : SamplerFor(int(TextureWrapMode::Clamp), int(FilterMode::Bilinear), false));
                if (t)
                    if (auto it = resources_.find(t->gpuHandle()); it != resources_.end() && it->second->yuv)
                        SetYuvUniforms(program, u.name, it->second->yuvLayout, int(t->wrapMode));
                break;
            }
            default:
                break;
        }
        if (newView) {
            switch (u.source) {
                case S::MatrixVP:
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(viewProjection_));
                    break;
                case S::MatrixV:
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(view.worldToCamera));
                    break;
                case S::MatrixP:
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(view.projection));
                    break;
                case S::CameraPosition:
                    glUniform3fv(u.location, 1, glm::value_ptr(view.cameraPosition));
                    break;
                case S::Time:
                    // At 40 seconds this sends (2, 40, 80, 120).
                    glUniform4f(u.location, view.time / 20, view.time, view.time * 2, view.time * 3);
                    break;
                case S::ScreenParams:
                    glUniform4f(u.location, float(vp.width), float(vp.height),
                                1 + 1.0f / std::max(vp.width, 1), 1 + 1.0f / std::max(vp.height, 1));
                    break;
                case S::LightPositions:
                    // lightCount_ is also the LIGHT_COUNT that lit programs are compiled with, so
                    // the count fits the array in the shader.
                    glUniform4fv(u.location, lightCount_, glm::value_ptr(lightPositions_[0]));
                    break;
                case S::LightDirections:
                    glUniform4fv(u.location, lightCount_, glm::value_ptr(lightDirections_[0]));
                    break;
                case S::LightColors:
                    glUniform4fv(u.location, lightCount_, glm::value_ptr(lightColors_[0]));
                    break;
                case S::LightParams:
                    glUniform4fv(u.location, lightCount_, glm::value_ptr(lightParams_[0]));
                    break;
                case S::AmbientSky:
                    glUniform3fv(u.location, 1, glm::value_ptr(Linear(view.ambientSky)));
                    break;
                case S::AmbientGround:
                    glUniform3fv(u.location, 1, glm::value_ptr(Linear(view.ambientGround)));
                    break;
                case S::MainLightDirection: {
                    // Lights store the direction they shine in; this uniform points towards the
                    // light, hence the minus. Without lights it points straight up.
                    const Vec3 towards = lightCount_ ? -Vec3(lightDirections_[0]) : Vec3(0, 1, 0);
                    glUniform3fv(u.location, 1, glm::value_ptr(towards));
                    break;
                }
                case S::MainLightColor: {
                    // The first light of the view, with its colour used as displayed, while
                    // LightColors carries it squared to linear.
                    const Vec3 c =
                        lightCount_ ? Vec3(view.lights[0].color) * view.lights[0].intensity : Vec3(0);
                    glUniform3fv(u.location, 1, glm::value_ptr(c));
                    break;
                }
                case S::AmbientColor:
                    // Sent as displayed, unlike AmbientSky, which goes through Linear.
                    glUniform3fv(u.location, 1, glm::value_ptr(Vec3(view.ambientSky)));
                    break;
                default:
                    break;
            }
        }
        if (newMaterial) {
            switch (u.source) {
                case S::MaterialTextureST: {
                    const Vec2 sc = mat.GetTextureScale(property(u)), o = mat.GetTextureOffset(property(u));
                    glUniform4f(u.location, sc.x, sc.y, o.x, o.y);
                    break;
                }
                case S::MaterialVector: {
                    const Vec4 v = mat.GetVector(property(u));
                    glUniform4fv(u.location, 1, glm::value_ptr(v));
                    break;
                }
                case S::MaterialFloat:
                    glUniform1f(u.location, mat.GetFloat(property(u)));
                    break;
                case S::MaterialInt:
                    glUniform1i(u.location, mat.GetInt(property(u)));
                    break;
                default:
                    break;
            }
        }
    }
    if (newMaterial) ++materialBinds_;
}

// Puts an item's joint matrices into the one uniform buffer that all skinned draws share. The
// buffer is allocated once at full size, and later calls overwrite its beginning.
void GlesDevice::UploadJoints(const DrawItem& item) {
    if (!jointsUbo_) {
        glGenBuffers(1, &jointsUbo_);
        glBindBuffer(GL_UNIFORM_BUFFER, jointsUbo_);
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(sizeof(Mat4) * GlesProgram::MaxJoints), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    // The buffer still holds these matrices, as when several submeshes of one skinned mesh follow
    // each other.
    if (item.joints == lastJoints_) return;
    int count = item.jointCount;
    if (count > GlesProgram::MaxJoints) {
        // Warned once for each renderer; items without a renderer share the number 0.
        if (jointsWarned_.insert(item.renderer ? item.renderer->instanceId() : 0).second)
            Log::Warning("A skinned mesh has " + std::to_string(count) + " joints; the first " +
                         std::to_string(GlesProgram::MaxJoints) + " are drawn");
        // Cut to the buffer's size, as writing more would fail.
        count = GlesProgram::MaxJoints;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, jointsUbo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(sizeof(Mat4) * size_t(count)), item.joints);
    glBindBufferBase(GL_UNIFORM_BUFFER, GlesProgram::JointsBinding, jointsUbo_);
    lastJoints_ = item.joints;
}

// Gives a mesh a second set of normals in which vertices at one position share a direction. At a
// cube's corner the normals (1,0,0), (0,1,0) and (0,0,1) all become about (0.58, 0.58, 0.58), so
// an edge whose two sides have separate vertices does not split. The result is kept until the
// mesh's version changes.
void GlesDevice::SmoothNormals(Resource& r, const Mesh* data) {
    if (!data || (r.smoothVbo && r.smoothOf == data->version())) return;
    const auto& v = data->vertices();
    const auto& n = data->normals();
    struct Key {
        uint32_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return (size_t(k.x) * 73856093u) ^ (size_t(k.y) * 19349663u) ^ (size_t(k.z) * 83492791u);
        }
    };
    std::unordered_map<Key, Vec3, Hash> sum;
    // Positions are compared by their bits, so only exactly equal ones are joined; 0.0 and -0.0
    // count as different.
    auto key = [](const Vec3& p) {
        Key k;
        std::memcpy(&k.x, &p.x, 4);
        std::memcpy(&k.y, &p.y, 4);
        std::memcpy(&k.z, &p.z, 4);
        return k;
    };
    // Both loops stop at the shorter list; vertices without a normal keep a zero vector.
    for (size_t i = 0; i < v.size() && i < n.size(); ++i) sum[key(v[i])] += n[i];
    std::vector<Vec3> smooth(v.size(), Vec3(0));
    for (size_t i = 0; i < v.size() && i < n.size(); ++i) smooth[i] = Vectors::Normalized(sum[key(v[i])]);
    if (!r.smoothVbo) glGenBuffers(1, &r.smoothVbo);
    // The attribute becomes part of the mesh's own vertex array, so Draw needs no extra binding
    // for it.
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.smoothVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(smooth.size() * sizeof(Vec3)), smooth.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(GlesProgram::SmoothNormal);
    glVertexAttribPointer(GlesProgram::SmoothNormal, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    r.smoothOf = data->version();
    state_.Invalidate();
}

// Marks the silhouettes of all outlined meshes of the view in the stencil, without touching colour
// or depth. Draw calls it before the first outline, and it walks the whole item list, including
// items that come later.
void GlesDevice::MaskOutlines() {
    // Set first, so the pass is tried once per view even if it cannot run.
    outlinesMasked_ = true;
    const GlesShaderSource* mask = GlesShaderSource::Find("Hidden/Outline Mask");
    if (!mask || !view_) return;
    // Every outlined silhouette of the view marks the stencil first, so that bands of items that
    // overlap run around them together instead of across each other.
    GlesRenderState rs;
    rs.depthTest = false;
    rs.depthWrite = false;
    rs.colorWrite = false;
    rs.cullFace = GL_NONE;
    rs.stencilFunc = GL_ALWAYS;
    rs.stencilRef = 1;
    rs.stencilWrite = true;
    for (const DrawItem& item : view_->items) {
        if (!item.material || item.particles) continue;
        // Looked up directly rather than through SourceFor, so that no fallback is chosen here and
        // no warning logged.
        const GlesShaderSource* found = GlesShaderSource::Find(item.material->shader()->name());
        if (!found) continue;
        const GlesShaderSource& src = *found;
        if (!src.outline) continue;
        Resource* mesh = nullptr;
        TextGeometry* glyphs = nullptr;
        GLuint vao = 0;
        int start = 0, count = 0;
        // Texts are passed over: they have glyph quads but no mesh.
        if (!Geometry(item, mesh, glyphs, vao, start, count) || !mesh) continue;
        const bool skinned = item.joints && item.jointCount > 0 && mesh->skinVbo;
        // The mask needs its own skinned variant, or a posed mesh would be marked in its rest
        // shape.
        GlesProgram* program = Program(*mask, skinned ? "#define SKINNED 1\n#define MAX_JOINTS " +
                                                            std::to_string(GlesProgram::MaxJoints) + "\n"
                                                      : "");
        if (!program) return;
        state_.Apply(rs);
        state_.UseProgram(program->id());
        BindUniforms(*program, *mask, *item.material, item, nullptr);
        if (skinned) UploadJoints(item);
        state_.BindVertexArray(vao);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<size_t>(start) * sizeof(GLuint)));
        ++drawCalls_;
    }
}

// Decides whether an item is just an opaque image shown texel for pixel, and if so returns its
// texture and where it lands in the target. Null means it has to be shaded normally. DrawView asks
// before clearing, Blit when drawing.
GlesDevice::Resource* GlesDevice::BlitSource(const DrawItem& item, int rect[4]) {
    if (!item.material) return nullptr;
    const Material& mat = *item.material;
    const Mesh* m = item.meshData;
    const Shader* shader = mat.shader();
    if (!m || !shader || m->vertexCount() != 4 || m->uv(0).size() != 4) return nullptr;
    const std::string& texName = shader->mainTextureName();
    const Texture* t = mat.GetTexture(texName);
    // Any tiling or offset would show something other than the whole image once.
    if (!t || mat.GetTextureScale(texName) != Vec2(1) || mat.GetTextureOffset(texName) != Vec2(0))
        return nullptr;
    auto it = resources_.find(t->gpuHandle());
    // A copy ignores blending, so each texel must be opaque.
    if (it == resources_.end() || it->second->kind != Kind::Texture || !it->second->opaque) return nullptr;
    Resource& tex = *it->second;
    if (!view_) return nullptr;
    // Where the corners of the image land on screen.
    const Mat4 mvp = viewProjection_ * item.localToWorld;
    const RectInt& vp = view_->viewport;
    Vec2 at[4];
    bool found[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const Vec2 uv = m->uv(0)[size_t(i)];
        // Each vertex is placed by its texture coordinate, so their order in the mesh does not
        // matter. A coordinate that is not an image corner rules the copy out.
        const int corner = uv == Vec2(0, 0)   ? 0
                           : uv == Vec2(1, 0) ? 1
                           : uv == Vec2(0, 1) ? 2
                           : uv == Vec2(1, 1) ? 3
                                              : -1;
        if (corner < 0) return nullptr;
        const Vec4 c = mvp * Vec4(m->vertices()[size_t(i)], 1);
        // A corner at or behind the camera plane has no usable position on screen.
        if (c.w <= 1e-6f) return nullptr;
        // From clip space to pixels: 0 in an 800 wide viewport starting at 0 gives (0 * 0.5 + 0.5)
        // * 800 = 400.
        at[corner] = Vec2(vp.x, vp.y) + (Vec2(c) / c.w * 0.5f + 0.5f) * Vec2(vp.width, vp.height);
        found[corner] = true;
    }
    // Four vertices could still repeat a corner and miss another.
    if (!(found[0] && found[1] && found[2] && found[3])) return nullptr;
    // Only a copy that lands texel for pixel is the same picture as the shaded quad.
    constexpr float kSlack = 0.01f;
    auto whole = [](float v) { return std::abs(v - std::round(v)) < kSlack; };
    const Vec2 u = at[1] - at[0], v = at[2] - at[0];
    // The quad must be upright and its fourth corner must complete the rectangle, which rules out
    // rotation, shear and perspective.
    if (std::abs(u.y) > kSlack || std::abs(v.x) > kSlack || glm::length(at[3] - (at[1] + v)) > kSlack)
        return nullptr;
    if (!whole(at[0].x) || !whole(at[0].y) || !whole(at[1].x) || !whole(at[2].y)) return nullptr;
    // The absolute values let mirrored images through; only the size has to match.
    if (std::abs(std::abs(u.x) - float(tex.width)) > kSlack ||
        std::abs(std::abs(v.y) - float(tex.height)) > kSlack)
        return nullptr;
    // Stored as x0, y0, x1, y1 following the image's own axes, so a mirrored image has its first
    // edge beyond its second, and glBlitFramebuffer flips accordingly.
    rect[0] = int(std::round(at[0].x));
    rect[1] = int(std::round(at[0].y));
    rect[2] = int(std::round(at[1].x));
    rect[3] = int(std::round(at[2].y));
    return &tex;
}

// Copies the image straight into the current target. False means nothing was drawn and the caller
// has to shade the item.
bool GlesDevice::Blit(const DrawItem& item) {
    int rect[4];
    Resource* source = BlitSource(item, rect);
    if (!source) return false;
    Resource& tex = *source;
    // Reading from a texture takes a framebuffer around it. It is made on the first copy and kept
    // with the texture, whose Free deletes it.
    if (!tex.fbo) {
        glGenFramebuffers(1, &tex.fbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, tex.fbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.texture, 0);
        if (glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // The read binding goes back to the view's target before giving up, and the useless
            // framebuffer is removed so that it is not taken for a working one.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
            glDeleteFramebuffers(1, &tex.fbo);
            tex.fbo = 0;
            return false;
        }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, tex.fbo);
    glBlitFramebuffer(0, 0, tex.width, tex.height, rect[0], rect[1], rect[2], rect[3], GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
    ++blits_;
    return true;
}

// Copies a rectangle of a render target, or of the back buffer for handle 0, into rgba with four
// bytes a pixel, bottom row first. The sizes passed in matter only for the back buffer. On failure
// rgba is left as it was.
bool GlesDevice::ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                            std::vector<uint8_t>& rgba) {
    platform_->MakeCurrent();
    GLuint fbo = 0;
    if (target == 0) {
        // If the size differs from the present one, the back buffer is made anew and the read
        // returns opaque black.
        EnsureBackBuffer(targetWidth, targetHeight);
        fbo = backFbo_;
        targetWidth = backWidth_;
        targetHeight = backHeight_;
    } else {
        Resource* r = Find(target, Kind::RenderTarget);
        if (!r) return false;
        fbo = r->fbo;
        targetWidth = r->width;
        targetHeight = r->height;
    }
    // A rectangle that is partly outside is refused whole, because GL leaves pixels from outside
    // the framebuffer undefined.
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x + rect.width > targetWidth ||
        rect.y + rect.height > targetHeight)
        return false;
    rgba.resize(static_cast<size_t>(rect.width) * rect.height * 4);
    // Stays bound afterwards; DrawView binds its own target before it draws.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

// Cleans up and shows the finished frame. Views are drawn into the back buffer, so nothing reaches
// a window before this call.
void GlesDevice::EndFrame() {
    platform_->MakeCurrent();
    // Glyph geometry of texts that are gone.
    for (auto it = texts_.begin(); it != texts_.end();) {
        // owner is empty once its TextMesh is gone. erase returns the next entry, so the iterator
        // advances in only one of the branches.
        if (it->second->owner) {
            ++it;
        } else {
            it->second->Free();
            it = texts_.erase(it);
        }
    }
    // Without a window there is nothing to present, and before the first view has been drawn to
    // the screen there is no back buffer. Events are polled only after presenting.
    if (platform_->hasWindow() && backFbo_) {
        platform_->Present(backFbo_, backWidth_, backHeight_);
        windowOpen_ = platform_->PollEvents();
    }
}

}  // namespace arbook
