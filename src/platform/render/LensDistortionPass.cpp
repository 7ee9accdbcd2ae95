/*
 * Gives each eye camera an off-screen picture to render into, then lays that picture over the
 * eye's part of the screen through a lens shader. Use prepares an eye's camera projection, picture
 * and quad. From then on the render system's view filter sends each matching camera into its
 * picture through Retarget, and CollectOverlayDraws adds the quads of the eyes that drew. The
 * drawn flag carries that fact from the filter to the overlay, so views must be filtered before
 * overlay draws are collected. Stop undoes all of it.
 */
#include "platform/render/LensDistortionPass.h"

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace arbook {

namespace {

// Registers the shader during static initialisation, so its name is known by the time an Eye
// builds its Material; an unknown name would give the error shader.
[[maybe_unused]] const bool kDeclared = [] {
    // _Lens: the viewport's half extent in the lens's tangent units (x, y), then k1, k2; _Edge: from
    // those units to the picture's half extent (x, y).
    Shader::Register({LensDistortionPass::kShader,
                      {{"_MainTex", ShaderPropertyType::Texture, Vec4(0), "black"},
                       {"_Lens", ShaderPropertyType::Vector, Vec4(0), ""},
                       {"_Edge", ShaderPropertyType::Vector, Vec4(0), ""}},
                      RenderQueue::Overlay});
    return true;
}();

}  // namespace

// Everything one eye owns. The screen rectangle and lens record what the quad was last built for,
// so Use can tell whether it is stale.
struct LensDistortionPass::Eye {
    Ref<Camera> camera;
    std::unique_ptr<RenderTexture> picture;
    Mesh quad{"Lens distortion"};
    Material material{LensDistortionPass::kShader, "Lens distortion"};
    RectInt screen;       // the eye's viewport on the screen
    LensDistortion lens;  // the quad's
    bool quadBuilt = false;
    bool drawn = false;  // the camera drew into its picture this frame
};

LensDistortionPass::LensDistortionPass(Engine& engine) : engine_(engine) {
    auto& rs = engine.Service<RenderSystem>();
    // Taking its place ahead of the other draw sources keeps the eye quads under the overlays that
    // those sources add.
    rs.AddDrawSource(this, /*beforeOthers=*/true);
    filter_ = rs.AddViewFilter([this](const Camera& camera, ViewDraw& view) { Retarget(camera, view); });
}

// The filter's lambda holds this object's pointer, so it has to be unregistered here. The render
// system is looked up with FindService and may be absent by now.
LensDistortionPass::~LensDistortionPass() {
    Stop();
    if (auto* rs = engine_.FindService<RenderSystem>()) {
        rs->RemoveDrawSource(this);
        rs->RemoveViewFilter(filter_);
    }
}

// The index is not checked and must be 0 or 1. An eye whose viewport has been empty since it was
// added has no picture yet and gives null too.
RenderTexture* LensDistortionPass::picture(int eye) const {
    return active_ && eyes_[size_t(eye)] ? eyes_[size_t(eye)]->picture.get() : nullptr;
}

void LensDistortionPass::Use(Camera* left, Camera* right, const LensDistortion& lens) {
    Camera* cameras[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        auto& eye = eyes_[size_t(i)];
        // A slot handed to another camera gives the old one its own projection back, if it still
        // exists, and starts afresh with a new picture and quad.
        if (eye && eye->camera.get() != cameras[i]) {
            if (eye->camera) eye->camera->ResetProjectionMatrix();
            eye.reset();
        }
        if (!cameras[i]) continue;
        if (!eye) {
            eye = std::make_unique<Eye>();
            eye->camera = cameras[i];
        }
        Camera& cam = *cameras[i];
        const Rect px = cam.pixelRect();
        // Adding a half before truncating rounds to the nearest pixel: a width of 959.6 becomes
        // 960, where a plain cast would give 959.
        const RectInt screen{int(px.x + 0.5f), int(px.y + 0.5f), int(px.width + 0.5f), int(px.height + 0.5f)};
        // An empty viewport has no aspect to divide out and no picture size, so the eye is left as
        // it was.
        if (screen.width <= 0 || screen.height <= 0) continue;
        const float aspect = float(screen.width) / float(screen.height);
        // Set on every call, even if nothing else changed, so calling Use again also picks up new
        // clip planes.
        cam.set_projectionMatrix(lens.Projection(aspect, cam.nearClipPlane, cam.farClipPlane));
        // Only a change of size needs a new picture. A viewport that merely moves, say from x 0 to
        // x 960, keeps its picture and just gets a new quad below.
        if (!eye->picture || eye->picture->width() != screen.width ||
            eye->picture->height() != screen.height) {
            eye->picture =
                std::make_unique<RenderTexture>(screen.width, screen.height, 24, RenderTextureFormat::ARGB32,
                                                cam.sceneObject()->name() + " lens picture");
            eye->picture->wrapMode = TextureWrapMode::Clamp;
            // The assignment above released the old picture, so the material must be pointed at
            // the new one.
            eye->material.set_mainTexture(eye->picture.get());
        }
        if (!eye->quadBuilt || eye->screen != screen ||
            !(eye->lens.k1 == lens.k1 && eye->lens.k2 == lens.k2 &&
              eye->lens.fieldOfView == lens.fieldOfView)) {
            eye->screen = screen;
            eye->lens = lens;
            BuildQuad(*eye, lens);
        }
    }
    lens_ = lens;
    active_ = true;
}

void LensDistortionPass::BuildQuad(Eye& eye, const LensDistortion& lens) {
    // The quad's corners carry the viewport's 0..1; the shader takes each pixel's point from there
    // to the lens's tangent units, through the polynomial, and into the picture, as PictureUv does.
    const RectInt& s = eye.screen;
    // Corners are in screen pixels: a 960 by 1080 viewport at x 960 spans (960, 0) to (1920,
    // 1080).
    const float x0 = float(s.x), y0 = float(s.y), x1 = float(s.x + s.width), y1 = float(s.y + s.height);
    eye.quad.Clear();
    eye.quad.set_vertices({Vec3(x0, y0, 0), Vec3(x1, y0, 0), Vec3(x1, y1, 0), Vec3(x0, y1, 0)});
    eye.quad.set_uv({Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)});
    eye.quad.set_triangles({0, 1, 2, 0, 2, 3});
    const float aspect = float(s.width) / float(s.height);
    const float screen = lens.ScreenEdge(), edge = lens.PictureEdge();
    eye.material.SetVector("_Lens", Vec4(aspect * screen, screen, lens.k1, lens.k2));
    // Scales a tangent so that the picture's edge lands on 0.5. With an edge of 1 and an aspect of
    // 0.5 the factors are (1, 0.5), and the side edge at tangent 0.5 gives 0.5 × 1 = 0.5.
    eye.material.SetVector("_Edge", Vec4(0.5f / (aspect * edge), 0.5f / edge, 0, 0));
    eye.quadBuilt = true;
}

void LensDistortionPass::Stop() {
    for (auto& eye : eyes_) {
        if (eye && eye->camera) eye->camera->ResetProjectionMatrix();
        eye.reset();
    }
    active_ = false;
}

void LensDistortionPass::Retarget(const Camera& camera, ViewDraw& view) {
    if (!active_) return;
    for (auto& eye : eyes_) {
        if (!eye || eye->camera.get() != &camera || !eye->picture) continue;
        // Comes before the handle is read, so that the handle belongs to a picture ready for
        // drawing.
        eye->picture->PrepareForDraw();
        view.target = eye->picture->gpuHandle();
        view.targetWidth = eye->picture->width();
        view.targetHeight = eye->picture->height();
        // The picture is only as large as the eye's viewport, so the view starts at its origin and
        // not at the eye's place on the screen.
        view.viewport = {0, 0, view.targetWidth, view.targetHeight};
        eye->drawn = view.target != 0;
    }
}

// The item points at the eye's own material, so it must be used up before Use or Stop releases
// that eye.
void LensDistortionPass::AddDraw(Eye& eye, std::vector<DrawItem>& items) {
    eye.quad.PrepareForDraw();
    DrawItem item;
    item.mesh = eye.quad.gpuHandle();
    item.material = &eye.material;
    item.renderQueue = RenderQueue::Overlay;
    items.push_back(item);
}

// Leaves the drawn flags alone, so it can be called repeatedly without taking an eye out of the
// frame's overlay.
void LensDistortionPass::EyeDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    for (auto& eye : eyes_)
        if (eye && eye->picture && eye->picture->IsCreated()) AddDraw(*eye, items);
}

void LensDistortionPass::CollectOverlayDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    for (auto& eye : eyes_) {
        if (!eye || !eye->drawn) continue;
        // Cleared as it is used, so an eye whose camera does not draw next frame is not laid down
        // again.
        eye->drawn = false;
        AddDraw(*eye, items);
    }
}

}  // namespace arbook
