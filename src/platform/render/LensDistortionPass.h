#pragma once
// Draws two eye cameras through a headset's lens, as phone headset SDKs do: while in use, each
// eye camera renders into a picture of its own viewport's size with the lens's field of view,
// and after every camera has drawn, the picture is laid on the eye's viewport by a distortion
// mesh that pulls it into the lens polynomial's barrel, and a border mesh paints the rest of the
// viewport black, before the screen's overlays (the fade, screen canvases). Each screen pixel of
// an eye is written once: the barrel and its border tile the viewport edge to edge, so the
// viewport needs no clear (a clear of part of the screen costs a software rasteriser a full draw).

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
    static constexpr const char* kBorderShader = "Hidden/LensBorder";
    // Cells of the distortion mesh across each eye's picture. It trades the mesh's straight pieces
    // against triangle set-up, which a software rasteriser pays per tile: at 16 a 450-pixel eye
    // keeps within a pixel of the polynomial even for a strong lens
    // (tests/platform/render/LensDistortionTest).
    static constexpr int kMeshCells = 16;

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

    // The draws that lay each eye's last picture on its viewport and blacken the rest of it (the
    // frame's overlay adds those of the eyes that drew this frame).
    void EyeDraws(std::vector<DrawItem>& items);

    void CollectCameraDraws(const Camera&, std::vector<DrawItem>&) override {}
    void CollectOverlayDraws(std::vector<DrawItem>& items) override;

private:
    struct Eye;
    void Retarget(const Camera& camera, ViewDraw& view);
    void AddDraws(bool left, bool right, std::vector<DrawItem>& items);
    static void BuildMesh(Eye& eye, const LensDistortion& lens);
    void BuildBorder();

    Engine& engine_;
    int filter_ = 0;
    bool active_ = false;
    LensDistortion lens_;
    std::array<std::unique_ptr<Eye>, 2> eyes_;
    // Both eyes' borders: sub-mesh 0 the left's, 1 the right's, 2 both (one draw).
    std::unique_ptr<Mesh> border_;
    std::unique_ptr<Material> borderMaterial_;
    bool borderBuilt_ = false;
};

}  // namespace arbook
