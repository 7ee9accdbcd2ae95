#pragma once
// The backend that draws nothing. It keeps what a test needs to check ownership and order:
// every resource with its size and state (live or released), and every view it was asked to
// draw. A render target "holds" the colour it was last cleared to, which is what ReadPixels
// returns; the back buffer likewise.

#include <map>
#include <string>
#include <vector>

#include "platform/render/RenderDevice.h"

namespace arbook {

class NullRenderDevice final : public RenderDevice {
public:
    enum class Kind { Mesh, Texture, RenderTarget };
    struct Resource {
        Kind kind;
        std::string name;
        int width = 0;  // textures and targets
        int height = 0;
        int depthBits = 0;
        int vertexCount = 0;  // meshes
        int uploads = 0;
        bool live = true;
        Color contents{0, 0, 0, 0};  // targets: colour of the last clear
    };

    std::string_view name() const override { return "null"; }
    GpuHandle UploadMesh(const Mesh& mesh, GpuHandle existing) override;
    GpuHandle UploadTexture(const Texture2D& texture, GpuHandle existing) override;
    GpuHandle UploadVideoTexture(const VideoTexture& texture, GpuHandle existing) override;
    GpuHandle CreateRenderTarget(const RenderTargetDesc& desc) override;
    void Release(GpuHandle handle) override;
    void DrawView(const ViewDraw& view) override;
    bool ReadPixels(GpuHandle target, int targetWidth, int targetHeight, RectInt rect,
                    std::vector<uint8_t>& rgba) override;
    void EndFrame() override {
        ++frames_;
        particlesLastFrame_ = particlesThisFrame_;
        particlesThisFrame_ = 0;
    }

    const Resource* Find(GpuHandle handle) const;
    int LiveCount(Kind kind) const;
    int ReleasedCount(Kind kind) const;
    // Names of the resources of `kind` still held: what leaked, at the end of a test.
    std::vector<std::string> Live(Kind kind) const;
    // Views as drawn; their particle draws keep the count but no longer point at the batch.
    const std::vector<ViewDraw>& views() const { return views_; }
    // Particle quads drawn: in all, in the last frame, and the particle draws in all.
    long particlesDrawn() const { return particlesDrawn_; }
    long particlesLastFrame() const { return particlesLastFrame_; }
    int particleDraws() const { return particleDraws_; }
    // Camera names in the order they drew.
    std::vector<std::string> DrawnCameras() const;
    void ClearViews() { views_.clear(); }
    int frames() const { return frames_; }

private:
    // A video frame and a picture are both one texture of a size here: nothing is drawn.
    GpuHandle UploadTextureSize(const std::string& name, int width, int height, GpuHandle existing);

    GpuHandle next_ = 1;
    std::map<GpuHandle, Resource> resources_;
    std::vector<ViewDraw> views_;
    Color backBuffer_{0, 0, 0, 0};
    int frames_ = 0;
    long particlesDrawn_ = 0;
    long particlesThisFrame_ = 0;
    long particlesLastFrame_ = 0;
    int particleDraws_ = 0;
};

}  // namespace arbook
