/*
 * Renders a fixed set of views offscreen with direct OpenGL ES calls. Record does the costly work
 * once: it uploads geometry and textures, builds programs, sets the view's uniforms and turns
 * views and items into stored passes and calls. Draw then sends a new camera image and replays
 * those passes in order, so Record has to run before it. ReadBack copies out the main framebuffer
 * as the last Draw left it. All GL objects belong to Impl, whose context is made current before GL
 * is used.
 */
#include "HandWrittenFrame.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <string>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/TextMesh.h"
#include "platform/render/gles/EglHeadlessPlatform.h"
#include "platform/render/gles/GlesFont.h"
#include "platform/render/gles/GlesFontLibrary.h"
#include "platform/render/gles/GlesProgram.h"
#include "platform/render/gles/GlesShaderSource.h"

namespace arbook {

namespace {

// Interleaved layout shared by all geometry: 18 floats, 72 bytes per vertex. The offsets in order
// are 0, 12, 24, 40, 48 and 56, which Upload hands to attribute locations 0 to 5.
struct Vertex {
    float p[3], n[3], c[4], uv0[2], uv1[2], t[4];
};

struct Geometry {
    GLuint vao = 0, vbo = 0, ibo = 0;
};

// Builds one vertex array with its two buffers from separate streams. The length of pos sets the
// vertex count; the other streams may be shorter or empty, and missing entries get defaults. The
// caller owns the returned names, and Impl keeps them in its geometry map for the destructor to
// delete.
Geometry Upload(const std::vector<Vec3>& pos, const std::vector<Vec3>& nrm, const std::vector<Color>& col,
                const std::vector<Vec2>& uv, const std::vector<uint32_t>& idx) {
    std::vector<Vertex> v(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        // Text passes no normals at all, so each of its vertices takes this default, facing down
        // the negative z axis.
        const Vec3 n = i < nrm.size() ? nrm[i] : Vec3(0, 0, -1);
        const Color c = i < col.size() ? col[i] : Color(1);
        const Vec2 t = i < uv.size() ? uv[i] : Vec2(0);
        // The second UV set and the last four floats stay zero for every vertex, yet they are
        // still bound as attributes 4 and 5, so a shader that declares them reads zeros.
        v[i] = Vertex{{pos[i].x, pos[i].y, pos[i].z},
                      {n.x, n.y, n.z},
                      {c.x, c.y, c.z, c.w},
                      {t.x, t.y},
                      {0, 0},
                      {0, 0, 0, 0}};
    }
    Geometry g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    // glVertexAttribPointer captures whichever array buffer is bound when it is called, so this
    // bind has to come before the attrib calls.
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(Vertex)), v.data(), GL_STATIC_DRAW);
    auto attrib = [](GLuint loc, int n, size_t off) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(off));
    };
    attrib(0, 3, offsetof(Vertex, p));
    attrib(1, 3, offsetof(Vertex, n));
    attrib(2, 4, offsetof(Vertex, c));
    attrib(3, 2, offsetof(Vertex, uv0));
    attrib(4, 2, offsetof(Vertex, uv1));
    attrib(5, 4, offsetof(Vertex, t));
    // The element buffer binding is part of the vertex array's state. It must be made while the
    // array is bound, and the array must be unbound before anything else touches that binding, or
    // Draw would find the wrong indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return g;
}

// Drops alpha and squares each channel, a cheap approximation of decoding gamma: 0.5 becomes 0.25,
// while 0 and 1 stay as they are.
Vec3 Linear(const Color& c) { return Vec3(c) * Vec3(c); }

}  // namespace

struct HandWrittenFrame::Impl {
    // A material value captured by Make. A single Vec4 holds every kind, and type tells Draw which
    // glUniform call to use; scalars sit in x.
    struct UniformValue {
        GLint location;
        GLenum type;
        Vec4 value;
    };
    // Everything Draw needs for one item, resolved in advance so that replaying it needs no lookup
    // in the material, mesh or light data.
    struct Call {
        // Borrowed from the programs map. The map holds unique_ptr values, so this pointer stays
        // valid as more programs are added.
        const GlesProgram* program = nullptr;
        GLuint vao = 0;
        // Both are counted in indices, not bytes; Draw converts first to a byte offset.
        int first = 0, count = 0;
        Mat4 model{1};
        glm::mat3 normal{1};
        bool blend = false, depthWrite = true, depthTest = true, cull = true, ccw = false, background = false;
        std::vector<std::pair<int, GLuint>> textures;  // unit, texture
        std::vector<UniformValue> uniforms;            // the material's
        // Stays -1 when the program has no such uniform, and Draw then skips the upload.
        GLint modelAt = -1, normalAt = -1;
    };
    struct Pass {
        GLuint fbo = 0;
        int width = 0, height = 0;
        RectInt viewport;
        bool clear = true;
        Color clearColor{0};
        std::vector<Call> calls;
    };

    // Declared first so that it is destroyed last, after the members whose cleanup may need the GL
    // context.
    EglHeadlessPlatform platform;
    int width, height;
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint cameraTexture = 0, cameraFbo = 0;
    int cameraWidth = 0, cameraHeight = 0;
    // Compared by address in TextureOf to recognise the live camera image. Its pixels are not read
    // here; they come through Draw.
    const Texture2D* camera = nullptr;
    // Keyed by the address of a mesh or a text, hence the void pointer. An object is uploaded the
    // first time it is met, and later changes to its vertices do not reach the GPU copy.
    std::map<const void*, Geometry> geometry;
    std::map<const Texture*, GLuint> textures;
    std::map<std::string, std::unique_ptr<GlesProgram>> programs;
    std::vector<std::pair<GLuint, GLuint>> targets;  // fbo, texture of render targets
    std::vector<Pass> passes;
    GLuint white = 0, sampler = 0;

    Impl(int w, int h) : width(w), height(h) {
        platform.MakeCurrent();
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGenFramebuffers(1, &fbo);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        const uint8_t px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white);
        glBindTexture(GL_TEXTURE_2D, white);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glGenSamplers(1, &sampler);
        // Without a mipmap filter, textures that have only level 0, such as the white and camera
        // ones, are complete. The texture default for minification does use mipmaps, and would
        // make them sample as black.
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }

    ~Impl() {
        platform.MakeCurrent();
        for (auto& [k, g] : geometry) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        for (auto& [k, t] : textures) glDeleteTextures(1, &t);
        for (auto& [f, t] : targets) {
            glDeleteFramebuffers(1, &f);
            glDeleteTextures(1, &t);
        }
        // Cleared by hand while the context is known to be current, rather than left to member
        // destruction.
        programs.clear();
        // GL ignores the name 0 when deleting, so this also works if Record never ran and the
        // camera texture and framebuffer were not created.
        GLuint all[] = {color, white, cameraTexture};
        glDeleteTextures(3, all);
        glDeleteFramebuffers(1, &fbo);
        glDeleteFramebuffers(1, &cameraFbo);
        glDeleteRenderbuffers(1, &depth);
        glDeleteSamplers(1, &sampler);
    }

    // Gives the GL texture for an engine texture, creating it on first use. Null maps to white,
    // which leaves a multiplied colour unchanged. The camera is tested before the cache so that
    // materials sample the texture Draw refreshes, not a one-time copy of its pixels.
    GLuint TextureOf(const Texture* t) {
        if (!t) return white;
        if (t == camera) return cameraTexture;
        auto it = textures.find(t);
        if (it != textures.end()) return it->second;
        GLuint id = 0;
        glGenTextures(1, &id);
        glBindTexture(GL_TEXTURE_2D, id);
        if (auto* t2 = dynamic_cast<const Texture2D*>(t))
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2->GetPixels32().data());
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         nullptr);
        glGenerateMipmap(GL_TEXTURE_2D);
        return textures[t] = id;
    }

    // Compiles each pair of shader name and defines once. Items with the same pair share a
    // program, and so share its uniform state, which is why per-item values are sent again for
    // each call in Draw.
    const GlesProgram* ProgramFor(const GlesShaderSource& src, const std::string& defines) {
        auto& p = programs[src.name + "\n" + defines];
        if (!p) p = std::make_unique<GlesProgram>(src.name, src.vertex, src.fragment, defines);
        return p.get();
    }

    // Resolves one item into a Call: picks the shader variant, uploads geometry and textures if
    // needed, works out the render state, then walks the program's uniforms. The material and
    // meshData or text must be non-null, which Record checks first.
    Call Make(const DrawItem& item, const ViewDraw& view) {
        Call c;
        const Material& m = *item.material;
        const GlesShaderSource* src = GlesShaderSource::Find(m.shader()->name());
        // The fallback has to be registered, because the result is dereferenced without another
        // check.
        if (!src) src = GlesShaderSource::Find("Hidden/Fallback");
        c.background = src->blit;
        // The defines select the variant. A lit shader in a view with two lights, with a texture
        // set on _MainTex, gets LIGHT_COUNT 2 and HAS_MainTex 1. A texture property left null adds
        // nothing.
        std::string defines;
        if (src->lit) defines += "#define LIGHT_COUNT " + std::to_string(view.lights.size()) + "\n";
        for (const auto& [name, v] : m.values())
            if (v.type == ShaderPropertyType::Texture && v.texture) defines += "#define HAS" + name + " 1\n";
        c.program = ProgramFor(*src, defines);
        if (item.text) {
            const GlesFont* font = GlesFontLibrary::Get(item.text->font);
            auto layout = font->LayOut(item.text->text(), item.text->lineHeight(), item.text->lineSpacing(),
                                       item.text->anchor(), item.text->alignment(), item.text->color());
            auto& g = geometry[item.text];
            if (!g.vao) g = Upload(layout.positions, {}, layout.colors, layout.uvs, layout.indices);
            c.vao = g.vao;
            c.count = int(layout.indices.size());
            GLuint atlas = 0;
            glGenTextures(1, &atlas);
            glBindTexture(GL_TEXTURE_2D, atlas);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GlesFont::AtlasSize, GlesFont::AtlasSize, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, font->atlasRgba().data());
            glGenerateMipmap(GL_TEXTURE_2D);
            // Stored under the text's address only so that the destructor deletes the atlas with
            // the other textures; the key is never dereferenced as a Texture.
            textures[reinterpret_cast<const Texture*>(item.text)] = atlas;
            for (const auto& u : c.program->uniforms())
                if (u.source == GlesProgram::Source::MaterialTexture)
                    c.textures.emplace_back(u.textureUnit, atlas);
        } else {
            const Mesh& mesh = *item.meshData;
            auto& g = geometry[&mesh];
            if (!g.vao) {
                const auto& tris = mesh.triangles();
                // Indices are widened to 32 bits to match the GL_UNSIGNED_INT that Draw passes.
                // The whole mesh is uploaded once, and its submeshes differ only in first and
                // count.
                g = Upload(mesh.vertices(), mesh.normals(), mesh.colors(), mesh.uv(0),
                           std::vector<uint32_t>(tris.begin(), tris.end()));
            }
            c.vao = g.vao;
            c.first = mesh.subMeshes()[size_t(item.subMesh)].indexStart;
            c.count = mesh.subMeshes()[size_t(item.subMesh)].indexCount;
        }
        c.model = item.localToWorld;
        // The inverse transpose keeps normals perpendicular to surfaces under uneven scale. A
        // scale of (2, 1, 1) gives a diagonal of (0.5, 1, 1). A scale of zero on an axis has no
        // inverse.
        c.normal = glm::inverseTranspose(glm::mat3(item.localToWorld));
        const bool transparent = m.isTransparent() || m.GetFloat("_Mode") >= 2;
        c.blend = src->blend == GlesBlend::Alpha || src->blend == GlesBlend::Additive ||
                  (src->blend == GlesBlend::AlphaWhenTransparent && transparent);
        // Blended surfaces are still depth tested if the shader asks for it, but do not write
        // depth, so they cannot hide what is drawn after them.
        c.depthWrite = src->zWrite && !c.blend;
        c.depthTest = src->zTest;
        // Culling needs both the shader and the material to agree; a _Cull value of 0 makes the
        // item double sided.
        c.cull = src->cull == GlesCull::Back && m.GetFloat("_Cull") != 0;
        // A negative determinant means the transform mirrors the item, which reverses its winding.
        // Scale (-1, 1, 1) has determinant -1, so the front face switches from clockwise to
        // counter-clockwise and culling still removes the back.
        c.ccw = glm::determinant(item.localToWorld) < 0;
        using S = GlesProgram::Source;
        const std::vector<Vec4> positions = [&] {
            std::vector<Vec4> out;
            // The w component marks the kind of light: 0 for directional, 1 for those with a
            // position.
            for (auto& l : view.lights)
                out.emplace_back(l.position, l.type == LightType::Directional ? 0.0f : 1.0f);
            return out;
        }();
        // glUniform calls write to the program in use, and the values stay with that program until
        // Draw uses it.
        glUseProgram(c.program->id());
        for (const auto& u : c.program->uniforms()) {
            // Per view: set once now, as a hand-written loop would for a still camera.
            switch (u.source) {
                case S::ObjectToWorld:
                    // Only the location is kept here, since calls that share a program have
                    // different matrices.
                    c.modelAt = u.location;
                    break;
                case S::NormalMatrix:
                    c.normalAt = u.location;
                    break;
                case S::MatrixVP: {
                    const Mat4 vp = view.projection * view.worldToCamera;
                    glUniformMatrix4fv(u.location, 1, GL_FALSE, glm::value_ptr(vp));
                    break;
                }
                case S::CameraPosition:
                    glUniform3fv(u.location, 1, glm::value_ptr(view.cameraPosition));
                    break;
                case S::LightPositions:
                    glUniform4fv(u.location, GLsizei(positions.size()), glm::value_ptr(positions[0]));
                    break;
                case S::LightDirections:
                    // Element i is addressed as the base location plus i, which relies on array
                    // elements having consecutive locations.
                    for (size_t i = 0; i < view.lights.size(); ++i)
                        glUniform4f(u.location + GLint(i), view.lights[i].direction.x,
                                    view.lights[i].direction.y, view.lights[i].direction.z, 0);
                    break;
                case S::LightColors:
                    for (size_t i = 0; i < view.lights.size(); ++i) {
                        // Intensity is applied after squaring, so it scales linearly: a channel of
                        // 0.5 at intensity 2 gives 0.25 * 2 = 0.5.
                        const Vec3 lc = Linear(view.lights[i].color) * view.lights[i].intensity;
                        glUniform4f(u.location + GLint(i), lc.x, lc.y, lc.z, 1);
                    }
                    break;
                case S::LightParams:
                    for (size_t i = 0; i < view.lights.size(); ++i) {
                        const ViewLight& l = view.lights[i];
                        const bool spot = l.type == LightType::Spot;
                        // Packs inverse squared range, outer cosine, cone slope and a spot flag.
                        // Range 5 with cosines 0.9 inner and 0.8 outer gives 0.04, 0.8, 10 and 1.
                        // Other lights get -2, below any cosine, and slope 0. The 1e-4 floor
                        // avoids dividing by zero when the two angles match, and caps the slope at
                        // 10000.
                        glUniform4f(u.location + GLint(i), 1 / (l.range * l.range), spot ? l.cosOuter : -2,
                                    spot ? 1 / std::max(l.cosInner - l.cosOuter, 1e-4f) : 0, spot ? 1 : 0);
                    }
                    break;
                case S::AmbientSky:
                    glUniform3fv(u.location, 1, glm::value_ptr(Linear(view.ambientSky)));
                    break;
                case S::AmbientGround:
                    glUniform3fv(u.location, 1, glm::value_ptr(Linear(view.ambientGround)));
                    break;
                case S::MaterialTexture:
                    // Text already had its atlas attached to these units above; adding the
                    // material's texture would replace it, since later entries win.
                    if (!item.text)
                        c.textures.emplace_back(u.textureUnit, TextureOf(m.GetTexture(u.property)));
                    break;
                case S::MaterialTextureST: {
                    const Vec2 sc = m.GetTextureScale(u.property), o = m.GetTextureOffset(u.property);
                    c.uniforms.push_back({u.location, GL_FLOAT_VEC4, Vec4(sc, o)});
                    break;
                }
                case S::MaterialVector:
                    c.uniforms.push_back({u.location, GL_FLOAT_VEC4, m.GetVector(u.property)});
                    break;
                case S::MaterialFloat:
                    c.uniforms.push_back({u.location, GL_FLOAT, Vec4(m.GetFloat(u.property))});
                    break;
                case S::MaterialInt:
                    // Integers travel as floats and are cast back in Draw, which is exact for
                    // magnitudes up to 16777216.
                    c.uniforms.push_back({u.location, GL_INT, Vec4(float(m.GetInt(u.property)))});
                    break;
                default:
                    break;
            }
        }
        return c;
    }
};

HandWrittenFrame::HandWrittenFrame(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HandWrittenFrame::~HandWrittenFrame() = default;

// Only the camera's address and size are used, to allocate a texture and a framebuffer for it;
// this must precede the Make calls, which may refer to that texture. Passes keep the order of
// views, and calls the order of items.
void HandWrittenFrame::Record(const std::vector<ViewDraw>& views, const Texture2D& camera) {
    Impl& s = *impl_;
    s.platform.MakeCurrent();
    s.camera = &camera;
    s.cameraWidth = camera.width();
    s.cameraHeight = camera.height();
    glGenTextures(1, &s.cameraTexture);
    glBindTexture(GL_TEXTURE_2D, s.cameraTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, s.cameraWidth, s.cameraHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glGenFramebuffers(1, &s.cameraFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, s.cameraFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.cameraTexture, 0);
    for (const ViewDraw& v : views) {
        Impl::Pass pass;
        pass.viewport = v.viewport;
        // With other clear flags the pass draws over what is already in its framebuffer. A skybox
        // view is simply cleared to its clear colour.
        pass.clear = v.clearFlags == CameraClearFlags::SolidColor || v.clearFlags == CameraClearFlags::Skybox;
        pass.clearColor = v.clearColor;
        if (v.target) {
            GLuint f = 0, t = 0;
            glGenFramebuffers(1, &f);
            glGenTextures(1, &t);
            glBindTexture(GL_TEXTURE_2D, t);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, v.targetWidth, v.targetHeight, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            glBindFramebuffer(GL_FRAMEBUFFER, f);
            // Only colour is attached. GL treats the depth test as passing when there is no depth
            // buffer, so in this pass later items cover earlier ones.
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t, 0);
            s.targets.emplace_back(f, t);
            pass.fbo = f;
        } else {
            pass.fbo = s.fbo;
        }
        for (const DrawItem& item : v.items)
            if (item.material && (item.text || item.meshData)) pass.calls.push_back(s.Make(item, v));
        s.passes.push_back(std::move(pass));
    }
    glUseProgram(0);
}

// cameraPixels must hold at least camera width times height entries, because GL reads that many
// from the pointer with no check on the vector's size.
void HandWrittenFrame::Draw(const std::vector<Color32>& cameraPixels) {
    Impl& s = *impl_;
    s.platform.MakeCurrent();
    glBindTexture(GL_TEXTURE_2D, s.cameraTexture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, s.cameraWidth, s.cameraHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                    cameraPixels.data());
    for (const auto& pass : s.passes) {
        glBindFramebuffer(GL_FRAMEBUFFER, pass.fbo);
        glViewport(pass.viewport.x, pass.viewport.y, pass.viewport.width, pass.viewport.height);
        if (pass.clear) {
            // The camera image covers the view: only depth and stencil need clearing.
            const bool covered = !pass.calls.empty() && pass.calls[0].background;
            // glClear obeys the depth mask. A blended call at the end of the previous pass or
            // frame leaves the mask off, and the depth clear would then do nothing.
            glDepthMask(GL_TRUE);
            glClearColor(pass.clearColor.x, pass.clearColor.y, pass.clearColor.z, pass.clearColor.w);
            glClear((covered ? 0 : GL_COLOR_BUFFER_BIT) | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        for (const auto& c : pass.calls) {
            if (c.background) {
                // The camera image is the size of the view: copied, as the engine does.
                glBindFramebuffer(GL_READ_FRAMEBUFFER, s.cameraFbo);
                // Only the read binding was changed, so the blit still writes to the pass's
                // framebuffer. It ignores the viewport and fills the whole frame size.
                glBlitFramebuffer(0, 0, s.cameraWidth, s.cameraHeight, 0, 0, s.width, s.height,
                                  GL_COLOR_BUFFER_BIT, GL_NEAREST);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, pass.fbo);
                // Skips the draw state below and the draw call counter, so blits are not counted.
                continue;
            }
            c.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            // Alpha has its own factors so that coverage builds up correctly. Drawing alpha 0.5
            // over an opaque pixel gives 0.5 + 1 * 0.5 = 1; using the colour factors would give
            // 0.25 + 0.5 = 0.75 and leave a hole in the result.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            c.depthTest ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            glDepthMask(c.depthWrite ? GL_TRUE : GL_FALSE);
            c.cull ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
            glFrontFace(c.ccw ? GL_CCW : GL_CW);
            glUseProgram(c.program->id());
            if (c.modelAt >= 0) glUniformMatrix4fv(c.modelAt, 1, GL_FALSE, glm::value_ptr(c.model));
            if (c.normalAt >= 0) glUniformMatrix3fv(c.normalAt, 1, GL_FALSE, glm::value_ptr(c.normal));
            for (const auto& u : c.uniforms) {
                if (u.type == GL_FLOAT_VEC4)
                    glUniform4fv(u.location, 1, glm::value_ptr(u.value));
                else if (u.type == GL_FLOAT)
                    glUniform1f(u.location, u.value.x);
                else
                    glUniform1i(u.location, int(u.value.x));
            }
            for (const auto& [unit, tex] : c.textures) {
                glActiveTexture(GL_TEXTURE0 + GLenum(unit));
                glBindTexture(GL_TEXTURE_2D, tex);
                // A sampler bound to a unit overrides the texture's own filter settings, so every
                // texture here is filtered alike.
                glBindSampler(GLuint(unit), s.sampler);
            }
            glBindVertexArray(c.vao);
            // The pointer argument is a byte offset into the vertex array's index buffer, at 4
            // bytes per index: first 300 starts at byte 1200.
            glDrawElements(GL_TRIANGLES, c.count, GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(c.first) * 4));
            ++drawCalls_;
        }
    }
    // The last pass may have drawn to a render target, so the main framebuffer is bound again
    // before reading. Without the read, Draw could return with its commands only queued.
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    uint8_t one[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, one);  // waits for the frame
}

void HandWrittenFrame::ReadBack(std::vector<uint8_t>& rgba) {
    Impl& s = *impl_;
    s.platform.MakeCurrent();
    // Four bytes per pixel, so 640 by 480 needs 1228800. The cast comes first so that the product
    // is computed in size_t, not int. GL returns the bottom row first.
    rgba.resize(size_t(s.width) * s.height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
    glReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

}  // namespace arbook
