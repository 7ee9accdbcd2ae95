#include "platform/render/LensDistortionPass.h"

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace arbook {

namespace {

[[maybe_unused]] const bool kDeclared = [] {
    auto flt = [](const char* n) { return ShaderProperty{n, ShaderPropertyType::Float, Vec4(0), ""}; };
    Shader::Register({LensDistortionPass::kShader,
                      {{"_MainTex", ShaderPropertyType::Texture, Vec4(0), "black"},
                       flt("_K1"),
                       flt("_K2"),
                       {"_Lens", ShaderPropertyType::Vector, Vec4(1), ""}},
                      RenderQueue::Overlay});
    return true;
}();

}  // namespace

struct LensDistortionPass::Eye {
    Ref<Camera> camera;
    std::unique_ptr<RenderTexture> picture;
    Mesh quad{"Lens distortion"};
    Material material{LensDistortionPass::kShader, "Lens distortion"};
    RectInt screen;      // the eye's viewport on the screen
    bool drawn = false;  // the camera drew into its picture this frame
};

LensDistortionPass::LensDistortionPass(Engine& engine) : engine_(engine) {
    auto& rs = engine.Service<RenderSystem>();
    rs.AddDrawSource(this, /*beforeOthers=*/true);
    filter_ = rs.AddViewFilter([this](const Camera& camera, ViewDraw& view) { Retarget(camera, view); });
}

LensDistortionPass::~LensDistortionPass() {
    Stop();
    if (auto* rs = engine_.FindService<RenderSystem>()) {
        rs->RemoveDrawSource(this);
        rs->RemoveViewFilter(filter_);
    }
}

RenderTexture* LensDistortionPass::picture(int eye) const {
    return active_ && eyes_[size_t(eye)] ? eyes_[size_t(eye)]->picture.get() : nullptr;
}

void LensDistortionPass::Use(Camera* left, Camera* right, const LensDistortion& lens) {
    Camera* cameras[2] = {left, right};
    for (int i = 0; i < 2; ++i) {
        auto& eye = eyes_[size_t(i)];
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
        const RectInt screen{int(px.x + 0.5f), int(px.y + 0.5f), int(px.width + 0.5f), int(px.height + 0.5f)};
        if (screen.width <= 0 || screen.height <= 0) continue;
        const float aspect = float(screen.width) / float(screen.height);
        cam.set_projectionMatrix(lens.Projection(aspect, cam.nearClipPlane, cam.farClipPlane));
        if (!eye->picture || eye->picture->width() != screen.width ||
            eye->picture->height() != screen.height) {
            eye->picture =
                std::make_unique<RenderTexture>(screen.width, screen.height, 24, RenderTextureFormat::ARGB32,
                                                cam.sceneObject()->name() + " lens picture");
            eye->picture->wrapMode = TextureWrapMode::Clamp;
            eye->material.set_mainTexture(eye->picture.get());
        }
        if (eye->screen != screen) {
            const float x0 = float(screen.x), y0 = float(screen.y);
            const float x1 = x0 + float(screen.width), y1 = y0 + float(screen.height);
            eye->quad.Clear();
            eye->quad.set_vertices({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}});
            eye->quad.set_uv({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
            eye->quad.set_triangles({0, 2, 1, 0, 3, 2});
            eye->screen = screen;
        }
        const float screenEdge = lens.ScreenEdge(), pictureEdge = lens.PictureEdge();
        eye->material.SetFloat("_K1", lens.k1);
        eye->material.SetFloat("_K2", lens.k2);
        eye->material.SetVector("_Lens", Vec4(aspect * screenEdge, screenEdge, 1.0f / (aspect * pictureEdge),
                                              1.0f / pictureEdge));
    }
    lens_ = lens;
    active_ = true;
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
        eye->picture->PrepareForDraw();
        view.target = eye->picture->gpuHandle();
        view.targetWidth = eye->picture->width();
        view.targetHeight = eye->picture->height();
        view.viewport = {0, 0, view.targetWidth, view.targetHeight};
        eye->drawn = view.target != 0;
    }
}

void LensDistortionPass::CollectOverlayDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    for (auto& eye : eyes_) {
        if (!eye || !eye->drawn) continue;
        eye->drawn = false;
        eye->quad.PrepareForDraw();
        DrawItem item;
        item.mesh = eye->quad.gpuHandle();
        item.material = &eye->material;
        item.renderQueue = RenderQueue::Overlay;
        items.push_back(item);
    }
}

}  // namespace arbook
