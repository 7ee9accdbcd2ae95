#include "platform/render/gles/GlesDevice.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/render/gles/EglHeadlessPlatform.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gles/GlesError.h"
#include "platform/render/gles/GlesFont.h"
#include "platform/render/gles/GlesFontLibrary.h"
#include "platform/render/gles/GlesParticleRenderer.h"
#include "platform/render/gles/GlesProgram.h"
#include "platform/render/gles/GlesShaderSource.h"
#include "platform/render/gles/SdlWindowPlatform.h"

namespace arbook {

namespace {

// Interleaved vertex: position, normal, colour, two texture-coordinate channels.
struct Vertex {
    float position[3];
    float normal[3];
    float color[4];
    float uv0[2];
    float uv1[2];
};

// The light of a scene that has none of its own: from above, left and behind the viewer, like
// the default sun of an empty scene in the original engine.
const Vec3 kDefaultLightDirection = glm::normalize(Vec3(0.32f, -0.77f, 0.55f));
const Color kDefaultLightColor{1.0f, 0.96f, 0.84f, 1.0f};
const Color kDefaultAmbient{0.4f, 0.4f, 0.4f, 1.0f};

}  // namespace

struct GlesDevice::Resource {
    Kind kind;
    std::string name;
    // Meshes.
    GLuint vao = 0, vbo = 0, ibo = 0;
    std::vector<Mesh::SubMesh> subMeshes;
    // Textures and targets (the target's colour texture).
    GLuint texture = 0;
    bool mips = false;
    int width = 0, height = 0;
    // Targets.
    GLuint fbo = 0, depth = 0;

    void Free() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        if (texture) glDeleteTextures(1, &texture);
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (depth) glDeleteRenderbuffers(1, &depth);
        vao = vbo = ibo = texture = fbo = depth = 0;
    }
};

struct GlesDevice::TextGeometry {
    Ref<TextMesh> owner;
    std::string key;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLuint atlas = 0;  // the font's glyph texture, owned by the device
    int indexCount = 0;
    void Free() {
        if (vao) glDeleteVertexArrays(1, &vao);
        if (vbo) glDeleteBuffers(1, &vbo);
        if (ibo) glDeleteBuffers(1, &ibo);
        vao = vbo = ibo = 0;
    }
};

GlesDevice::GlesDevice(std::unique_ptr<GlesPlatform> platform)
    : platform_(std::move(platform)),
      lightDirection_(kDefaultLightDirection),
      lightColor_(kDefaultLightColor),
      ambient_(kDefaultAmbient) {
    platform_->MakeCurrent();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
}

GlesDevice::~GlesDevice() {
    platform_->MakeCurrent();
    for (auto& [h, r] : resources_) r->Free();
    resources_.clear();
    for (auto& [k, t] : texts_) t->Free();
    texts_.clear();
    for (auto& [f, t] : fontTextures_) glDeleteTextures(1, &t);
    particles_.reset();
    programs_.clear();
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

GlesDevice::Resource* GlesDevice::Find(GpuHandle h, Kind kind) {
    auto it = resources_.find(h);
    return it != resources_.end() && it->second->kind == kind ? it->second.get() : nullptr;
}

int GlesDevice::LiveCount(Kind kind) const {
    return static_cast<int>(std::count_if(resources_.begin(), resources_.end(),
                                          [&](auto& p) { return p.second->kind == kind; }));
}

int GlesDevice::uploads(Kind kind) const { return uploads_[static_cast<int>(kind)]; }

void GlesDevice::SetLight(const Vec3& direction, const Color& color, const Color& ambient) {
    lightDirection_ = glm::normalize(direction);
    lightColor_ = color;
    ambient_ = ambient;
}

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
    UploadGeometry(r->vao, r->vbo, r->ibo, mesh.vertices(), mesh.normals(), mesh.colors(), mesh.uv(0), mesh.uv(1),
                   std::vector<uint32_t>(tris.begin(), tris.end()));
    r->subMeshes = mesh.subMeshes();
    ++uploads_[static_cast<int>(Kind::Mesh)];
    return existing;
}

void GlesDevice::UploadGeometry(GLuint& vao, GLuint& vbo, GLuint& ibo, const std::vector<Vec3>& pos,
                                const std::vector<Vec3>& nrm, const std::vector<Color>& col,
                                const std::vector<Vec2>& uv0, const std::vector<Vec2>& uv1,
                                const std::vector<uint32_t>& idx) {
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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

GlesDevice::TextGeometry* GlesDevice::Text(const TextMesh& text) {
    const GlesFont* font = GlesFontLibrary::Get(text.font);
    if (!font) return nullptr;
    GLuint& atlas = fontTextures_[font];
    if (!atlas) {
        glGenTextures(1, &atlas);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlesFont::AtlasSize, GlesFont::AtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     font->atlasRgba().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    const Color c = text.color();
    const std::string key = text.font + '\0' + text.text() + '\0' + std::to_string(text.lineHeight()) + ' ' + std::to_string(text.lineSpacing()) +
                            ' ' + std::to_string(int(text.anchor())) + ' ' + std::to_string(int(text.alignment())) + ' ' +
                            std::to_string(c.x) + ' ' + std::to_string(c.y) + ' ' + std::to_string(c.z) + ' ' +
                            std::to_string(c.w);
    auto& slot = texts_[&text];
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
        slot->key = key;
        slot->atlas = atlas;
        slot->indexCount = static_cast<int>(layout.indices.size());
    }
    return slot.get();
}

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
    const int w = std::max(texture.width(), 1), h = std::max(texture.height(), 1);
    const auto& px = texture.GetPixels32();  // rows bottom-up, as GL wants them
    static_assert(sizeof(Color32) == 4);
    if (px.size() >= static_cast<size_t>(w) * h) {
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
    if (r->mips) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    ++uploads_[static_cast<int>(Kind::Texture)];
    return existing;
}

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
    if (desc.depthBits > 0) {
        glGenRenderbuffers(1, &r->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, r->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, desc.width, desc.height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, r->depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        r->Free();
        Log::Error("Render texture \"" + desc.name + "\" is not a complete framebuffer on this device");
        return 0;
    }
    // A new target reads as transparent black until something draws into it.
    glBindFramebuffer(GL_FRAMEBUFFER, r->fbo);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GpuHandle h = next_++;
    resources_[h] = std::move(res);
    ++uploads_[static_cast<int>(Kind::RenderTarget)];
    return h;
}

void GlesDevice::Release(GpuHandle handle) {
    auto it = resources_.find(handle);
    if (it == resources_.end()) return;
    platform_->MakeCurrent();
    it->second->Free();
    resources_.erase(it);
}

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
    backWidth_ = width;
    backHeight_ = height;
}

void GlesDevice::BindTarget(GpuHandle target, int width, int height) {
    if (target == 0) {
        EnsureBackBuffer(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, backFbo_);
        return;
    }
    Resource* r = Find(target, Kind::RenderTarget);
    glBindFramebuffer(GL_FRAMEBUFFER, r ? r->fbo : 0);
}

const GlesProgram& GlesDevice::Program(const std::string& shaderName, const GlesShaderSource*& source) {
    source = GlesShaderSource::Find(shaderName);
    if (!source) {
        source = GlesShaderSource::Find("Hidden/Fallback");
        if (fallbackWarned_.insert(shaderName).second)
            Log::Warning("Shader \"" + shaderName + "\" has no OpenGL ES program; drawn with its main colour and texture");
    }
    auto it = programs_.find(source->name);
    if (it != programs_.end()) return *it->second;
    auto p = std::make_unique<GlesProgram>(source->name, source->vertex, source->fragment);
    return *(programs_[source->name] = std::move(p));
}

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
    const int key = wrap * 16 + filter * 2 + (mips ? 1 : 0);
    auto it = samplers_.find(key);
    if (it != samplers_.end()) return it->second;
    GLuint s = 0;
    glGenSamplers(1, &s);
    const GLint w = wrap == static_cast<int>(TextureWrapMode::Repeat)   ? GL_REPEAT
                    : wrap == static_cast<int>(TextureWrapMode::Mirror) ? GL_MIRRORED_REPEAT
                                                                        : GL_CLAMP_TO_EDGE;
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, w);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, w);
    const bool point = filter == static_cast<int>(FilterMode::Point);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    GLint minf = point ? GL_NEAREST : GL_LINEAR;
    if (mips) minf = point ? GL_NEAREST_MIPMAP_NEAREST
                     : filter == static_cast<int>(FilterMode::Trilinear) ? GL_LINEAR_MIPMAP_LINEAR
                                                                        : GL_LINEAR_MIPMAP_NEAREST;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, minf);
    return samplers_[key] = s;
}

void GlesDevice::DrawView(const ViewDraw& view) {
    platform_->MakeCurrent();
    BindTarget(view.target, view.targetWidth, view.targetHeight);
    const RectInt& vp = view.viewport;
    glViewport(vp.x, vp.y, vp.width, vp.height);
    // A camera clears and draws only inside its viewport.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vp.x, vp.y, vp.width, vp.height);
    GLbitfield clear = 0;
    if (view.clearFlags == CameraClearFlags::Skybox || view.clearFlags == CameraClearFlags::SolidColor) {
        glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
        clear = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    } else if (view.clearFlags == CameraClearFlags::Depth) {
        clear = GL_DEPTH_BUFFER_BIT;
    }
    if (clear) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClear(clear);
    }
    const Mat4 viewProjection = view.projection * view.worldToCamera;
    for (const DrawItem& item : view.items) {
        if (item.particles) DrawParticles(*item.particles, view, viewProjection);
        else Draw(item, viewProjection);
    }
    glBindVertexArray(0);
    glDisable(GL_SCISSOR_TEST);
}

void GlesDevice::Draw(const DrawItem& item, const Mat4& viewProjection) {
    if (!item.material) return;
    GLuint vao = 0;
    int indexStart = 0, indexCount = 0;
    TextGeometry* glyphs = item.text ? Text(*item.text) : nullptr;
    if (glyphs) {
        vao = glyphs->vao;
        indexCount = glyphs->indexCount;
    } else {
        Resource* mesh = Find(item.mesh, Kind::Mesh);
        if (!mesh || item.subMesh < 0 || item.subMesh >= static_cast<int>(mesh->subMeshes.size())) return;
        vao = mesh->vao;
        indexStart = mesh->subMeshes[item.subMesh].indexStart;
        indexCount = mesh->subMeshes[item.subMesh].indexCount;
    }
    if (indexCount <= 0) return;
    const Material& mat = *item.material;
    const Shader* shader = mat.shader();
    const GlesShaderSource* src = nullptr;
    const GlesProgram& program = Program(shader ? shader->name() : "Hidden/InternalErrorShader", src);

    const bool transparent = mat.isTransparent() || mat.GetFloat("_Surface") > 0.5f || mat.GetFloat("_Mode") >= 2.0f;
    const bool blend = src->blend == GlesBlend::Alpha || src->blend == GlesBlend::Additive ||
                       (src->blend == GlesBlend::AlphaWhenTransparent && transparent);
    if (blend) {
        glEnable(GL_BLEND);
        if (src->blend == GlesBlend::Additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Transparent surfaces test depth but leave it to the opaque ones.
    glDepthMask(src->zWrite && !blend ? GL_TRUE : GL_FALSE);
    if (src->zTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    if (src->cull == GlesCull::Back) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        // The engine's front faces wind clockwise; a mirroring transform turns them round.
        glFrontFace(glm::determinant(Mat4(item.localToWorld)) < 0 ? GL_CCW : GL_CW);
    } else {
        glDisable(GL_CULL_FACE);
    }

    glUseProgram(program.id());
    for (const auto& u : program.uniforms()) {
        const std::string& n = u.name;
        if (n == "_ObjectToWorld") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(item.localToWorld));
        } else if (n == "_MatrixVP") {
            glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(viewProjection));
        } else if (n == "_NormalMatrix") {
            const glm::mat3 nm = glm::inverseTranspose(glm::mat3(item.localToWorld));
            glUniformMatrix3fv(u.location, 1, GL_FALSE, glm::value_ptr(nm));
        } else if (n == "_LightDirection") {
            const Vec3 towards = -lightDirection_;
            glUniform3fv(u.location, 1, glm::value_ptr(towards));
        } else if (n == "_LightColor") {
            glUniform3f(u.location, lightColor_.x, lightColor_.y, lightColor_.z);
        } else if (n == "_AmbientColor") {
            glUniform3f(u.location, ambient_.x, ambient_.y, ambient_.z);
        } else if (u.type == GL_SAMPLER_2D && glyphs && n == "_MainTex") {
            glActiveTexture(GL_TEXTURE0 + u.textureUnit);
            glBindTexture(GL_TEXTURE_2D, glyphs->atlas);
            glBindSampler(u.textureUnit, SamplerFor(static_cast<int>(TextureWrapMode::Clamp), static_cast<int>(FilterMode::Trilinear), true));
        } else if (u.type == GL_SAMPLER_2D) {
            const Texture* t = mat.GetTexture(n);
            const ShaderProperty* decl = shader ? shader->FindProperty(n) : nullptr;
            bool mips = false;
            const GLuint tex = TextureFor(t, decl ? decl->defaultTexture : "white", mips);
            glActiveTexture(GL_TEXTURE0 + u.textureUnit);
            glBindTexture(GL_TEXTURE_2D, tex);
            glBindSampler(u.textureUnit, t ? SamplerFor(static_cast<int>(t->wrapMode), static_cast<int>(t->filterMode), mips)
                                           : SamplerFor(static_cast<int>(TextureWrapMode::Clamp), static_cast<int>(FilterMode::Bilinear), false));
        } else if (u.type == GL_FLOAT_VEC4 && n.size() > 3 && n.compare(n.size() - 3, 3, "_ST") == 0) {
            const std::string tex = n.substr(0, n.size() - 3);
            const Vec2 s = mat.GetTextureScale(tex), o = mat.GetTextureOffset(tex);
            glUniform4f(u.location, s.x, s.y, o.x, o.y);
        } else if (u.type == GL_FLOAT_VEC4) {
            const Vec4 v = mat.GetVector(n);
            glUniform4fv(u.location, 1, glm::value_ptr(v));
        } else if (u.type == GL_FLOAT) {
            glUniform1f(u.location, mat.GetFloat(n));
        } else if (u.type == GL_INT) {
            glUniform1i(u.location, mat.GetInt(n));
        }
    }
    glBindVertexArray(vao);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<size_t>(indexStart) * sizeof(GLuint)));
    ++drawCalls_;
}

bool GlesDevice::ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                            std::vector<uint8_t>& rgba) {
    platform_->MakeCurrent();
    GLuint fbo = 0;
    if (target == 0) {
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
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || rect.x + rect.width > targetWidth ||
        rect.y + rect.height > targetHeight)
        return false;
    rgba.resize(static_cast<size_t>(rect.width) * rect.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return true;
}

void GlesDevice::EndFrame() {
    platform_->MakeCurrent();
    // Glyph geometry of texts that are gone.
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second->owner) {
            ++it;
        } else {
            it->second->Free();
            it = texts_.erase(it);
        }
    }
    if (platform_->hasWindow() && backFbo_) {
        platform_->Present(backFbo_, backWidth_, backHeight_);
        windowOpen_ = platform_->PollEvents();
    }
}

}  // namespace arbook
