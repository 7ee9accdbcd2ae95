/*
 * Projects a region mesh into the AR camera's view, uses the positions as texture coordinates into
 * the camera image, and renders the region through a second camera into a texture. Initialise
 * checks the setup and waits for the camera textures; captures are refused until it has succeeded.
 * From then on each render of the AR camera refreshes the coordinates, using scale factors
 * measured on the background plane. StartRendering serves both the continuous capture, which
 * Update keeps current, and the single frame, which stops itself.
 */
#include "experiences/RegionCapture.h"

#include <algorithm>
#include <string>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/LayerMask.h"
#include "platform/render/MeshFilter.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/tracker/CameraBackground.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(RegionCapture, [](auto& t) {
    t.Field("arCamera", &RegionCapture::arCamera);
    t.Field("backgroundPlane", &RegionCapture::backgroundPlane);
    t.Field("renderCamera", &RegionCapture::renderCamera);
    t.Field("textureResolution", &RegionCapture::textureResolution);
    t.Field("renderersToTarget", &RegionCapture::renderersToTarget);
    t.Field("checkOutOfBounds", &RegionCapture::checkOutOfBounds);
    t.Field("flipX", &RegionCapture::flipX);
    t.Field("flipY", &RegionCapture::flipY);
    t.Field("rotate90", &RegionCapture::rotate90);
    t.Field("writeToDisk", &RegionCapture::writeToDisk);
    t.Field("onOutOfBounds", &RegionCapture::onOutOfBounds);
    t.Field("onReturnInBounds", &RegionCapture::onReturnInBounds);
    t.Method("RenderSingleFrame", &RegionCapture::RenderSingleFrame);
    t.Method("BeginRenderingToTexture", &RegionCapture::BeginRenderingToTexture);
    t.Method("StopRenderingToTexture", &RegionCapture::StopRenderingToTexture);
    t.Method("SetRenderData", &RegionCapture::SetRenderData);
    t.Method("MeshUpdate", &RegionCapture::MeshUpdate);
    t.Method("FindBackgroundPlaneBounds", &RegionCapture::FindBackgroundPlaneBounds);
    t.Method("OnOutOfBounds", &RegionCapture::OnOutOfBounds);
});

namespace {

// Viewport position (0..1, origin bottom-left) of a world point under a view-projection matrix,
// as Camera::WorldToViewportPoint gives it, with the matrices formed once per pass.
Vec2 Viewport(const Mat4& viewProjection, const Vec3& world) {
    const Vec4 clip = viewProjection * Vec4(world, 1);
    // There is no division by a zero w; such a point lands in the middle of the view. Otherwise
    // clip x = 1 with w = 2 gives 0.5 * 0.5 + 0.5 = 0.75.
    if (clip.w == 0) return Vec2(0.5f);
    return Vec2(clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f);
}

Mat4 ViewProjection(const Camera& camera) { return camera.projectionMatrix() * camera.worldToCameraMatrix(); }

}  // namespace

CameraBackground* RegionCapture::Background() {
    // The reference is kept between calls and looked up again once it is empty.
    if (!background_) background_ = FindObjectOfType<CameraBackground>();
    return background_.get();
}

SceneObject* RegionCapture::Plane() {
    // A plane set in the content takes precedence over the one from the tracker's background.
    if (backgroundPlane) return backgroundPlane.get();
    CameraBackground* b = Background();
    return b ? b->backgroundPlane() : nullptr;
}

bool RegionCapture::CameraTexturesCreated() {
    CameraBackground* b = Background();
    return b && b->cameraTexturesCreated();
}

void RegionCapture::Start() { StartRoutine(this, Initialise()); }

Routine RegionCapture::Initialise() {
    // Factors of 1 leave viewport positions unchanged, as if the camera image filled the view
    // exactly.
    kx_ = 1;
    ky_ = 1;
    const std::string& me = sceneObject()->name();
    if (!arCamera) arCamera = Camera::main();
    if (!arCamera) {
        Log::Error("RegionCapture on " + me + ": no AR camera is set; the coloring cannot be captured");
        initFailed_ = true;
        co_return;
    }
    const int layer = sceneObject()->layer();
    // The range check also keeps the shift below within the mask.
    if (layer <= 0 || layer >= LayerMask::LayerCount) {
        Log::Error("RegionCapture on " + me +
                   ": the region object is on the Default layer, which the AR camera draws everything on; "
                   "give it a layer of its own");
        initFailed_ = true;
        co_return;
    }
    // Takes the region out of the AR camera's picture; for layer 8 this clears bit 8 and leaves
    // the other layers visible.
    arCamera->cullingMask &= ~(1 << layer);
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh || filter->sharedMesh->vertexCount() == 0) {
        Log::Error("RegionCapture on " + me +
                   ": the region object has no mesh; the coloring cannot be captured");
        initFailed_ = true;
        co_return;
    }
    if (!GetComponent<Renderer>()) {
        Log::Error("RegionCapture on " + me +
                   ": the region object has no renderer; the coloring cannot be captured");
        initFailed_ = true;
        co_return;
    }
    regionMesh_ = filter->mesh();
    // The vertices are taken once; MeshUpdate works from this list on every pass.
    vertices_ = regionMesh_->vertices();
    uvs_.assign(vertices_.size(), Vec2(0));
    // SetRenderData needs the material that carries the camera image, so setup pauses here until
    // the textures exist.
    co_await Until{[this] { return CameraTexturesCreated(); }};
    SetRenderData();
    // SetRenderData returns nothing, so the presence of the material copy tells whether it worked.
    isInit_ = regionCaptureMaterial_ != nullptr;
    initFailed_ = !isInit_;
}

void RegionCapture::OnEnable() {
    // The handler holds a Ref, not a bare pointer, so a call that comes after this component is
    // gone finds null and does nothing.
    Ref<RegionCapture> self(this);
    preRenderHandler_ =
        RenderPipelineManager::AddBeginCameraRendering([self](ScriptableRenderContext& context, Camera& cam) {
            if (RegionCapture* capture = self.get()) capture->RCPreRender(context, cam);
        });
}

void RegionCapture::OnDisable() {
    RenderPipelineManager::RemoveBeginCameraRendering(preRenderHandler_);
    preRenderHandler_ = 0;
    // The single-frame routine ends with this component; without this the rendering state would
    // outlive it and refuse every later capture.
    if (singleFramePending_) {
        singleFramePending_ = false;
        StopRenderingToTexture();
    }
}

void RegionCapture::OnDestroy() { ReleaseCapture(); }

void RegionCapture::ReleaseCapture() {
    if (!renderTexture_) return;
    // The camera is detached before the texture is freed, but a different target set on it
    // meanwhile is left alone.
    if (renderCamera && renderCamera->targetTexture == renderTexture_.get())
        renderCamera->targetTexture = nullptr;
    renderTexture_->Release();
    renderTexture_->DestroyAsset();
    renderTexture_.reset();
}

void RegionCapture::OnApplicationFocus(bool hasFocus) {
    // The camera textures may have been made anew while the app was away. Before initialisation
    // there is nothing to refresh: initialisation takes them when they first exist.
    if (hasFocus && isInit_) SetRenderData();
}

// Can be called repeatedly. When the source material or the region's renderer is missing, it
// returns early and the previous copy stays in use.
void RegionCapture::SetRenderData() {
    const std::string& me = sceneObject()->name();
    SceneObject* plane = Plane();
    Renderer* background = plane ? plane->GetComponent<Renderer>() : nullptr;
    Material* source = background ? background->sharedMaterial() : nullptr;
    if (!source) {
        Log::Error("RegionCapture on " + me + ": the background plane " +
                   (plane ? plane->name() : std::string("(none)")) +
                   " has no material with the camera image");
        return;
    }
    auto* region = GetComponent<Renderer>();
    if (!region) return;
    backgroundMaterial_ = source;
    auto copy = Material::Copy(*source, me + " (region capture)");
    // Each texture property the region's current material has is filled from the background
    // material's property of the same name.
    if (Material* current = region->sharedMaterial())
        for (const std::string& name : current->GetTexturePropertyNames())
            copy->SetTexture(name, source->GetTexture(name));
    region->set_material(copy.get());
    // The previous copy goes only now that the renderer no longer draws with it.
    regionCaptureMaterial_ = std::move(copy);
}

void RegionCapture::RCPreRender(ScriptableRenderContext&, Camera& cam) {
    // Other cameras, the capture camera included, do not trigger an update: the coordinates belong
    // to the AR camera's view. Before Initialise has taken the mesh there is nothing to update.
    if (&cam == arCamera.get() && regionMesh_) MeshUpdate();
}

void RegionCapture::MeshUpdate() {
    Mesh* mesh = regionMesh_.get();
    if (!mesh || !arCamera) return;
    const Mat4 localToWorld = transform()->localToWorldMatrix();
    const Mat4 viewProjection = ViewProjection(*arCamera);
    uvs_.resize(vertices_.size());
    bool outsideSeen = false;
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const Vec2 vp = Viewport(viewProjection, Vec3(localToWorld * Vec4(vertices_[i], 1)));
        // Scales about the middle of the view: a viewport x of 0.75 with kx_ = 0.5 gives 0.25 *
        // 0.5 + 0.5 = 0.625.
        float u = (vp.x - 0.5f) * kx_ + 0.5f;
        float v = (vp.y - 0.5f) * ky_ + 0.5f;
        if (flipX) u = 1 - u;
        if (flipY) v = 1 - v;
        // The flips come before the swap, so flipX and flipY refer to the axes before the turn.
        // Swapping their order would exchange the two when rotate90 is set.
        if (rotate90) std::swap(u, v);
        uvs_[i] = Vec2(u, v);
        // Each test overwrites the flag, so testing ends at the first vertex outside. The flag is
        // then true if any vertex lies outside; exactly 0 or 1 still counts as inside.
        if (checkOutOfBounds && !outsideSeen) {
            planeIsOutOfBounds_ = u > 1 || v > 1 || u < 0 || v < 0;
            outsideSeen = planeIsOutOfBounds_;
        }
    }
    // Every channel gets the same coordinates, whichever one a shader reads.
    for (int channel = 0; channel < Mesh::UvChannels; ++channel) mesh->SetUVs(channel, uvs_);
}

// Derives the scale factors from the plane's greatest viewport x and y. For a plane centred in the
// view, a far edge at m means a width of 2m - 1 views, and the factor is its inverse. An edge at
// 1.5 gives a width of 2 and a factor of 0.5; an edge at 1 gives 1.
void RegionCapture::FindBackgroundPlaneBounds(SceneObject* plane) {
    auto* filter = plane ? plane->GetComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
    Vec2 m(0);
    if (mesh && arCamera) {
        const Mat4 localToWorld = plane->transform()->localToWorldMatrix();
        const Mat4 viewProjection = ViewProjection(*arCamera);
        for (const Vec3& v : mesh->vertices())
            m = glm::max(m, Viewport(viewProjection, Vec3(localToWorld * Vec4(v, 1))));
    }
    // A plane that does not reach past the middle of the view (no vertices, or none at all in
    // front) says nothing about where the camera image lies: 1 / (2m - 1) would mirror or blow up
    // the coordinates. The last good factors stay.
    if (m.x <= 0.5f || m.y <= 0.5f) {
        if (!planeWarned_)
            Log::Warning("RegionCapture on " + sceneObject()->name() + ": the background plane " +
                         (plane ? plane->name() : std::string("(none)")) +
                         " does not cover the view; the texture coordinates keep their last scale");
        // Limits a run of failed measurements to one warning; the next good measurement arms it
        // again.
        planeWarned_ = true;
        return;
    }
    planeWarned_ = false;
    kx_ = 1 / (2 * m.x - 1);
    ky_ = 1 / (2 * m.y - 1);
}

void RegionCapture::Update() {
    // The tick clock stands still unless a capture is running.
    if (!isInit_ || !isRenderingTexture_) return;
    if (tickTime_ > kTickSeconds) {
        tickTime_ = 0;
        FindBackgroundPlaneBounds(Plane());
        // Compares the flag that MeshUpdate left at its last pass, so the events come at tick
        // rate, not per frame.
        if (checkOutOfBounds) OnOutOfBounds();
        if (Camera* cam = renderCamera.get()) {
            // Follows the camera's scale while capturing: a y scale of 0.2 gives a size of 1.
            cam->orthographicSize = 5 * cam->transform()->lossyScale().y;
            for (auto& r : renderersToTarget)
                if (r) r->material()->SetTexture(kMainTex, cam->targetTexture.get());
        }
    }
    tickTime_ += Time::deltaTime();
}

void RegionCapture::OnOutOfBounds() {
    // An event is raised on a change of state, not on every tick spent outside.
    if (planeIsOutOfBounds_ == outOfBoundsState_) return;
    outOfBoundsState_ = planeIsOutOfBounds_;
    // The new state is already stored, so a change seen while disabled raises no event later.
    if (!enabled()) return;
    (outOfBoundsState_ ? onOutOfBounds : onReturnInBounds).Invoke();
}

void RegionCapture::NotReady() {
    const std::string& me = sceneObject()->name();
    // Tells a setup that has failed from one still waiting for the camera textures.
    if (initFailed_)
        Log::Warning("RegionCapture on " + me + ": cannot capture, its setup failed (see the error above)");
    else
        Log::Warning("RegionCapture on " + me + ": no capture before the camera image has arrived");
}

// Checks the setup and works out the size before it touches the old capture, so a start refused by
// those checks leaves the last picture in place. Returns true once the camera is rendering into a
// new texture.
bool RegionCapture::StartRendering() {
    const std::string& me = sceneObject()->name();
    if (!isInit_) {
        NotReady();
        return false;
    }
    Camera* cam = renderCamera.get();
    if (!cam) {
        Log::Error("RegionCapture on " + me + ": no render camera is set");
        return false;
    }
    Transform* parent = cam->transform()->parent();
    // The layer to render comes from the camera's parent; no parent counts as layer 0 and is
    // refused.
    const int layer = parent ? parent->sceneObject()->layer() : 0;
    if (layer <= 0 || layer >= LayerMask::LayerCount) {
        Log::Error("RegionCapture on " + me + ": the render camera " + cam->sceneObject()->name() +
                   " has no parent object with a layer of its own to render");
        return false;
    }
    const Vec3 scale = cam->transform()->lossyScale();
    const float sx = scale.x, sy = scale.y;
    int w = 0, h = 0;
    // The longer side gets the full resolution and the other follows the scale: (2, 1) at 1024
    // gives 1024x512. The guards avoid dividing by a zero scale.
    if (sx >= sy) {
        w = textureResolution;
        h = sx > 0 ? int(sy * textureResolution / sx) : 0;
    } else {
        w = sy > 0 ? int(sx * textureResolution / sy) : 0;
        h = textureResolution;
    }
    // The conversion to int drops fractions, so a very thin shape can reach 0 pixels: (1000, 0.5)
    // at 1024 gives 0.512, hence 0.
    if (w < 1 || h < 1) {
        Log::Error("RegionCapture on " + me + ": the render camera's scale (" + std::to_string(sx) + ", " +
                   std::to_string(sy) + ") and a resolution of " + std::to_string(textureResolution) +
                   " give a capture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels");
        return false;
    }
    textureResolutionX_ = w;
    textureResolutionY_ = h;
    // The old texture goes before the new one is made, so the two do not take up memory together.
    // If creation then fails, no capture is left.
    ReleaseCapture();
    auto texture = std::make_unique<RenderTexture>(w, h, 0, RenderTextureFormat::Default, me + " capture");
    if (!texture->Create()) {
        texture->DestroyAsset();
        return false;  // the device said why
    }
    renderTexture_ = std::move(texture);
    cam->targetTexture = renderTexture_.get();
    cam->sceneObject()->set_layer(layer);
    // The capture camera draws this one layer and nothing else; layer 8 gives a mask of 256.
    cam->cullingMask = 1 << layer;
    // Every capture starts from where the background plane lies now, not from the factors of the
    // last tick: a capture taken without ticks (the single-frame one) would otherwise map the
    // view as if the camera image filled it exactly.
    FindBackgroundPlaneBounds(Plane());
    // Applies the factors just measured without waiting for the AR camera's next pass.
    MeshUpdate();
    // The camera is activated last, when its target, layer and mask are in place.
    cam->sceneObject()->SetActive(true);
    isRenderingTexture_ = true;
    return true;
}

void RegionCapture::BeginRenderingToTexture() { StartRendering(); }

// Detaches the camera but keeps renderTexture_, so materials showing the capture keep their
// picture until the next start or the destruction of this component.
void RegionCapture::StopRenderingToTexture() {
    if (Camera* cam = renderCamera.get()) {
        cam->sceneObject()->SetActive(false);
        cam->targetTexture = nullptr;
    }
    isRenderingTexture_ = false;
}

void RegionCapture::RenderSingleFrame() {
    // A running capture, continuous or single, makes a further request do nothing.
    if (isRenderingTexture_) return;
    if (!isInit_) {
        NotReady();
        return;
    }
    StartRoutine(this, SingleFrame());
}

Routine RegionCapture::SingleFrame() {
    if (!StartRendering()) co_return;
    // Marks the wait below, so that OnDisable can end the capture if the routine is cut off there.
    singleFramePending_ = true;
    // Renders explicitly in this frame instead of relying on the camera's own turn.
    renderCamera->Render();
    co_await EndOfFrame{};
    singleFramePending_ = false;
    // Update's tick may not have come within a single frame, so the picture is handed to the
    // targets here.
    for (auto& r : renderersToTarget)
        if (r) r->material()->SetTexture(kMainTex, renderTexture_.get());
    if (writeToDisk) ReadBack();
    StopRenderingToTexture();
    Log::Info("RegionCapture on " + sceneObject()->name() + ": captured " +
              std::to_string(textureResolutionX_) + "x" + std::to_string(textureResolutionY_) +
              " pixels of the drawing");
}

// Copies the capture into savedTexture, in memory; no file is written here.
void RegionCapture::ReadBack() {
    RenderTexture* capture = renderTexture_.get();
    if (!capture) return;
    const int w = capture->width(), h = capture->height();
    auto texture =
        std::make_shared<Texture2D>(w, h, TextureFormat::ARGB32, false, sceneObject()->name() + " saved");
    // ReadPixels reads from the active render texture, so the capture is made active for the copy
    // and the active target is cleared afterwards.
    RenderTexture::set_active(capture);
    texture->ReadPixels(Rect{0, 0, float(w), float(h)}, 0, 0);
    texture->Apply();
    RenderTexture::set_active(nullptr);
    savedTexture = std::move(texture);
}

}  // namespace arbook
