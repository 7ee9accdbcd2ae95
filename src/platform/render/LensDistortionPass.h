#pragma once
// Draws two eye cameras through a headset's lens, as phone headset SDKs do: while in use, each
// eye camera renders into a picture of its own viewport's size with the lens's field of view,
// and after every camera has drawn, the picture is laid on the eye's viewport pulled into the
// lens polynomial's barrel, before the screen's overlays (the fade, screen canvases). One quad
// covers each eye's viewport and every pixel of it looks up its own point of the picture through
// the polynomial, black beyond the picture: exact at every pixel, each pixel written once, and no
// clear of the viewport (a clear of part of the screen costs a software rasteriser a full draw;
// so does a fine mesh's triangle set-up, which this quad does not need).

#include <array>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/render/DrawSource.h"
#include "platform/render/LensDistortion.h"

namespace arbook {

class Camera;
class Material;
class Mesh;
class RenderTexture;

class LensDistortionPass : public EngineService, public DrawSource {
public:
    static constexpr const char* kShader = "Hidden/LensDistortion";

    explicit LensDistortionPass(Engine& engine);
    ~LensDistortionPass() override;
    static LensDistortionPass& Of(Engine& engine) { return engine.Service<LensDistortionPass>(); }

    // Draws these eyes through `lens` from now on (call again when the lens changes).
    void Use(Camera* left, Camera* right, const LensDistortion& lens);
    // The eyes draw straight onto the screen again; their pictures are released.
    void Stop();
    bool active() const { return active_; }
    const LensDistortion& lens() const { return lens_; }
    // The picture an eye (0 left, 1 right) draws into while in use; null otherwise.
    RenderTexture* picture(int eye) const;

    // The draws that lay each eye's last picture on its viewport (the frame's overlay adds those
    // of the eyes that drew this frame).
    void EyeDraws(std::vector<DrawItem>& items);

    void CollectCameraDraws(const Camera&, std::vector<DrawItem>&) override {}
    void CollectOverlayDraws(std::vector<DrawItem>& items) override;

private:
    struct Eye;
    void Retarget(const Camera& camera, ViewDraw& view);
    void AddDraw(Eye& eye, std::vector<DrawItem>& items);
    static void BuildQuad(Eye& eye, const LensDistortion& lens);

    Engine& engine_;
    int filter_ = 0;
    bool active_ = false;
    LensDistortion lens_;
    std::array<std::unique_ptr<Eye>, 2> eyes_;
};

}  // namespace arbook
