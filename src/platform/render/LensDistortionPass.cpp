#include "platform/render/LensDistortionPass.h"

#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Shader.h"

namespace arbook {

namespace {

[[maybe_unused]] const bool kDeclared = [] {
    Shader::Register({LensDistortionPass::kShader,
                      {{"_MainTex", ShaderPropertyType::Texture, Vec4(0), "black"}},
                      RenderQueue::Overlay});
    return true;
}();

}  // namespace

struct LensDistortionPass::Eye {
    Ref<Camera> camera;
    std::unique_ptr<RenderTexture> picture;
    Mesh quad{"Lens distortion"};
    Material material{LensDistortionPass::kShader, "Lens distortion"};
    RectInt screen;       // the eye's viewport on the screen
    LensDistortion lens;  // the mesh's
    bool meshBuilt = false;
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
        if (!eye->meshBuilt || eye->screen != screen ||
            !(eye->lens.k1 == lens.k1 && eye->lens.k2 == lens.k2 &&
              eye->lens.fieldOfView == lens.fieldOfView)) {
            eye->screen = screen;
            eye->lens = lens;
            BuildMesh(*eye, lens);
        }
    }
    lens_ = lens;
    active_ = true;
}

void LensDistortionPass::BuildMesh(Eye& eye, const LensDistortion& lens) {
    // A grid over the picture, each vertex placed where the lens shows that point of the picture:
    // the picture's edge becomes the barrel's outline and nothing beyond it is drawn.
    const RectInt& s = eye.screen;
    const float aspect = float(s.width) / float(s.height);
    constexpr int n = kMeshCells;
    std::vector<Vec3> positions;
    std::vector<Vec2> uvs;
    positions.reserve((n + 1) * (n + 1));
    uvs.reserve((n + 1) * (n + 1));
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const Vec2 uv(float(i) / n, float(j) / n);
            const Vec2 q = glm::clamp(lens.ViewportPoint(uv, aspect), Vec2(0), Vec2(1));
            positions.emplace_back(float(s.x) + q.x * float(s.width), float(s.y) + q.y * float(s.height),
                                   0.0f);
            uvs.push_back(uv);
        }
    std::vector<int> triangles;
    triangles.reserve(n * n * 6);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            triangles.insert(triangles.end(), {a, d, b, a, c, d});
        }
    eye.quad.Clear();
    eye.quad.set_vertices(std::move(positions));
    eye.quad.set_uv(std::move(uvs));
    eye.quad.set_triangles(std::move(triangles));
    eye.meshBuilt = true;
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
        // The eye's viewport on the screen goes black: the barrel leaves its corners empty.
        ViewDraw clear;
        clear.cameraName = camera.sceneObject()->name() + " lens backdrop";
        clear.targetWidth = view.targetWidth;
        clear.targetHeight = view.targetHeight;
        clear.viewport = eye->screen;
        clear.clearFlags = CameraClearFlags::SolidColor;
        clear.clearColor = Color(0, 0, 0, 1);
        Graphics::device().DrawView(clear);
        view.target = eye->picture->gpuHandle();
        view.targetWidth = eye->picture->width();
        view.targetHeight = eye->picture->height();
        view.viewport = {0, 0, view.targetWidth, view.targetHeight};
        eye->drawn = view.target != 0;
    }
}

void LensDistortionPass::AddDraw(Eye& eye, std::vector<DrawItem>& items) {
    eye.quad.PrepareForDraw();
    DrawItem item;
    item.mesh = eye.quad.gpuHandle();
    item.material = &eye.material;
    item.renderQueue = RenderQueue::Overlay;
    items.push_back(item);
}

void LensDistortionPass::EyeDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    for (auto& eye : eyes_)
        if (eye && eye->picture && eye->picture->IsCreated()) AddDraw(*eye, items);
}

void LensDistortionPass::CollectOverlayDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    for (auto& eye : eyes_) {
        if (!eye || !eye->drawn) continue;
        eye->drawn = false;
        AddDraw(*eye, items);
    }
}

}  // namespace arbook
