#pragma once
// Takes the child's coloring off the printed page. It sits on the region object, a flat mesh that
// the page's content lays exactly over the printed drawing area. Each time the AR camera begins
// rendering it gives every vertex of that mesh, as texture coordinates, the place where the vertex
// lies in the live camera image, and the mesh is drawn with a copy of the camera background's
// material: it shows the camera pixels under it, rectified onto its own flat geometry. An
// orthographic render camera (a child of the region object that sees only the region's layer)
// renders it into the capture texture, which becomes "_MainTex" of the model's materials.
//
// The AR camera never draws the region object. A capture is taken once on request
// (RenderSingleFrame) or continuously between BeginRenderingToTexture and StopRenderingToTexture.

#include <memory>
#include <vector>

#include "platform/content/AuthoredEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderPipelineManager.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/routines/Routine.h"

namespace arbook {

class CameraBackground;
class SceneObject;

class RegionCapture : public Component {
public:
    static constexpr float kTickSeconds = 0.1f;
    static constexpr const char* kMainTex = "_MainTex";

    // The scene's main camera when not set (a page template cannot name the scene's camera).
    Ref<Camera> arCamera;
    // The camera background's plane; the scene's camera background's own plane when not set.
    Ref<SceneObject> backgroundPlane;
    // Orthographic; its parent object carries the one layer it renders.
    Ref<Camera> renderCamera;
    // Pixels of the capture texture's longer side.
    int textureResolution = 512;
    std::vector<Ref<Renderer>> renderersToTarget;
    bool checkOutOfBounds = false;
    bool flipX = false;
    bool flipY = false;
    bool rotate90 = false;
    // After a single-frame capture, also read its pixels back into savedTexture.
    bool writeToDisk = false;
    AuthoredEvent onOutOfBounds;
    AuthoredEvent onReturnInBounds;

    // The last capture read back, shared by every region.
    static inline std::shared_ptr<Texture2D> savedTexture;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    // The refresh tick while rendering: background bounds, out-of-bounds events, orthographic size.
    void Update() override;

    // One capture, put on the target renderers at the end of the next frame; ignored while a
    // capture or continuous rendering is running, and refused (logged) before initialisation.
    void RenderSingleFrame();
    void BeginRenderingToTexture();
    void StopRenderingToTexture();
    // Draws the region object with a copy of the background's material, which holds the live
    // camera textures.
    void SetRenderData();
    // Texture coordinates of every region vertex from its place in the AR camera's view.
    void MeshUpdate();
    // kx and ky from the part of the view the background plane covers.
    void FindBackgroundPlaneBounds(SceneObject* plane);
    // Raises onOutOfBounds or onReturnInBounds when the region's state changed since last reported.
    void OnOutOfBounds();
    void RCPreRender(ScriptableRenderContext& context, Camera& cam);

    bool isInit() const { return isInit_; }
    bool isRenderingTexture() const { return isRenderingTexture_; }
    bool planeIsOutOfBounds() const { return planeIsOutOfBounds_; }
    bool outOfBoundsState() const { return outOfBoundsState_; }
    float kx() const { return kx_; }
    float ky() const { return ky_; }
    int textureResolutionX() const { return textureResolutionX_; }
    int textureResolutionY() const { return textureResolutionY_; }
    const std::vector<Vec2>& uvs() const { return uvs_; }
    Mesh* regionMesh() const { return regionMesh_.get(); }
    Material* backgroundMaterial() const { return backgroundMaterial_.get(); }
    Material* regionCaptureMaterial() const { return regionCaptureMaterial_.get(); }
    RenderTexture* renderTexture() const { return renderTexture_.get(); }

private:
    Routine Initialise();
    Routine SingleFrame();
    bool StartRendering();
    void ReadBack();
    CameraBackground* Background();
    SceneObject* Plane();
    bool CameraTexturesCreated();
    void ReleaseCapture();
    void NotReady();

    bool isInit_ = false;
    bool initFailed_ = false;
    bool isRenderingTexture_ = false;
    bool singleFramePending_ = false;
    float tickTime_ = 0;
    bool planeIsOutOfBounds_ = false;
    bool outOfBoundsState_ = false;
    float kx_ = 1;
    float ky_ = 1;
    int textureResolutionX_ = 0;
    int textureResolutionY_ = 0;
    bool planeWarned_ = false;

    Ref<CameraBackground> background_;
    Ref<Material> backgroundMaterial_;
    std::unique_ptr<Material> regionCaptureMaterial_;
    std::unique_ptr<RenderTexture> renderTexture_;
    Ref<Mesh> regionMesh_;
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uvs_;
    int preRenderHandler_ = 0;
};

}  // namespace arbook
