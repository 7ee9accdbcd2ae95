#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/Math.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/gles/GlesPlatform.h"
#include "platform/render/gles/GlesState.h"

namespace arbook {

class GlesFont;
class GlesParticleRenderer;
class GlesProgram;
class Material;
class Shader;
class TextMesh;
class Texture;
struct GlesShaderSource;
struct ParticleBatch;

// The OpenGL ES 3.0 driver. It draws into its own framebuffers whatever the platform (headless
// or a window), so the screen can always be read back and recorded; a window platform is shown
// the finished screen in EndFrame.
class GlesDevice final : public RenderDevice {
public:
    enum class Kind { Mesh, Texture, RenderTarget };

    explicit GlesDevice(std::unique_ptr<GlesPlatform> platform);
    ~GlesDevice() override;

    // Throws GlesError when no context can be made.
    static std::shared_ptr<GlesDevice> CreateHeadless();
    static std::shared_ptr<GlesDevice> CreateWindowed(int width, int height);

    std::string_view name() const override { return "gles"; }
    GpuHandle UploadMesh(const Mesh& mesh, GpuHandle existing) override;
    GpuHandle UploadTexture(const Texture2D& texture, GpuHandle existing) override;
    GpuHandle UploadVideoTexture(const VideoTexture& texture, GpuHandle existing) override;
    GpuHandle CreateRenderTarget(const RenderTargetDesc& desc) override;
    void Release(GpuHandle handle) override;
    void DrawView(const ViewDraw& view) override;
    bool ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                    std::vector<uint8_t>& rgba) override;
    void EndFrame() override;

    const GlesPlatform& platform() const { return *platform_; }
    // False once the user closed the window.
    bool windowOpen() const { return windowOpen_; }

    // What the device holds, so tests can catch leaks and needless uploads.
    int LiveCount(Kind kind) const;
    int uploads(Kind kind) const;
    int drawCalls() const { return drawCalls_; }
    // Changes of GL state made for draws (programs, fixed-function state, texture bindings), and
    // material values set: draws that share a shader and a material add none between them.
    int stateChanges() const { return state_.changes(); }
    int materialBinds() const { return materialBinds_; }
    // Camera images copied into the target instead of drawn.
    int blits() const { return blits_; }
    // On by default; off draws camera images as quads even where a copy gives the same pixels
    // (to measure what the copy saves).
    void set_copyCameraImages(bool on) { copyCameraImages_ = on; }
    // GL programs compiled so far (each shader once, on first use).
    int programCount() const { return static_cast<int>(programs_.size()); }
    // 3D texts whose glyph geometry the device holds.
    int textCount() const { return static_cast<int>(texts_.size()); }
    // Particle quads drawn so far, one instanced draw a batch.
    long particlesDrawn() const;

private:
    struct Resource;
    struct TextGeometry;
    Resource* Find(GpuHandle h, Kind kind);
    // The source a shader draws with: its own, or the fallback (warned about once).
    const GlesShaderSource& SourceFor(const Shader* shader);
    // Null when the source does not compile with these defines (reported once).
    GlesProgram* Program(const GlesShaderSource& source, const std::string& defines);
    GlesRenderState StateFor(const GlesShaderSource& src, const Material& mat, const DrawItem& item,
                             bool& doubleSided, bool& alphaTest) const;
    std::string Defines(const GlesShaderSource& src, const Material& mat, bool skinned, bool alphaTest,
                        bool doubleSided) const;
    void PrepareView(const ViewDraw& view);
    void BindTarget(GpuHandle target, int width, int height);
    bool Geometry(const DrawItem& item, Resource*& mesh, TextGeometry*& glyphs, uint32_t& vao,
                  int& indexStart, int& indexCount);
    void Draw(const DrawItem& item);
    void BindUniforms(GlesProgram& program, const GlesShaderSource& src, const Material& mat,
                      const DrawItem& item, const TextGeometry* glyphs);
    void UploadJoints(const DrawItem& item);
    void SmoothNormals(Resource& mesh, const Mesh* data);
    void MaskOutlines();
    // The image a camera-image quad can be copied from, and where to (x0, y0, x1, y1), when the
    // copy gives the same pixels as drawing it; else null.
    Resource* BlitSource(const DrawItem& item, int rect[4]);
    bool Blit(const DrawItem& item);
    // In GlesDeviceParticles.cpp.
    void DrawParticles(const ParticleBatch& batch, const ViewDraw& view, const Mat4& viewProjection);
    uint32_t TextureFor(const Texture* texture, const std::string& fallback, bool& mips);
    uint32_t SamplerFor(int wrap, int filter, bool mips);
    uint32_t DefaultTexture(const std::string& which);
    void EnsureBackBuffer(int width, int height);
    // The glyph quads of a 3D text, laid out with the real font; null without a font.
    TextGeometry* Text(const TextMesh& text);
    void UploadGeometry(uint32_t& vao, uint32_t& vbo, uint32_t& ibo, const std::vector<Vec3>& pos,
                        const std::vector<Vec3>& nrm, const std::vector<Color>& col,
                        const std::vector<Vec2>& uv0, const std::vector<Vec2>& uv1,
                        const std::vector<uint32_t>& idx, const std::vector<Vec4>* tangents = nullptr);

    std::unique_ptr<GlesPlatform> platform_;
    std::unordered_map<GpuHandle, std::unique_ptr<Resource>> resources_;
    std::unordered_map<std::string, std::unique_ptr<GlesProgram>> programs_;
    std::unordered_map<std::string, uint32_t> defaults_;
    std::unordered_set<std::string> fallbackWarned_;
    std::unordered_map<int, uint32_t> samplers_;
    std::unordered_map<const GlesFont*, uint32_t> fontTextures_;  // glyph atlases by font
    std::unique_ptr<GlesParticleRenderer> particles_;
    std::unordered_map<const void*, std::unique_ptr<TextGeometry>> texts_;
    GpuHandle next_ = 1;
    int uploads_[3] = {0, 0, 0};
    int drawCalls_ = 0;
    bool windowOpen_ = true;
    // The screen: an offscreen colour and depth target of the screen's size.
    uint32_t backFbo_ = 0, backColor_ = 0, backDepth_ = 0;
    int backWidth_ = 0, backHeight_ = 0;
    GlesState state_;
    // The view being drawn.
    const ViewDraw* view_ = nullptr;
    uint64_t viewSerial_ = 0;
    Mat4 viewProjection_{1};
    uint32_t targetFbo_ = 0;
    int lightCount_ = 0;
    Vec4 lightPositions_[ViewDraw::MaxLights]{}, lightDirections_[ViewDraw::MaxLights]{};
    Vec4 lightColors_[ViewDraw::MaxLights]{}, lightParams_[ViewDraw::MaxLights]{};
    uint32_t jointsUbo_ = 0;
    const Mat4* lastJoints_ = nullptr;
    std::unordered_set<int64_t> jointsWarned_;
    bool outlinesMasked_ = false;
    int materialBinds_ = 0;
    int blits_ = 0;
    bool copyCameraImages_ = true;
};

}  // namespace arbook
