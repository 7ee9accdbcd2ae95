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
    Shader::Register({LensDistortionPass::kShader,
                      {{"_MainTex", ShaderPropertyType::Texture, Vec4(0), "black"}},
                      RenderQueue::Overlay});
    Shader::Register({LensDistortionPass::kBorderShader, {}, RenderQueue::Overlay});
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
    // The viewport outside the barrel, in screen pixels, as triangles.
    std::vector<Vec3> borderPositions;
    std::vector<int> borderTriangles;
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
            borderBuilt_ = false;
        }
    }
    if (!borderBuilt_) BuildBorder();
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
    // The border: from the barrel's outline straight out to the viewport's edges, and a box in
    // each corner. Its inner vertices are the outline's own, so the two meshes meet without a
    // gap or an overlap; where an outline piece lies on the viewport's edge its strip is empty.
    const auto at = [&](int i, int j) { return positions[size_t(j * (n + 1) + i)]; };
    const float x0 = float(s.x), y0 = float(s.y), x1 = float(s.x + s.width), y1 = float(s.y + s.height);
    auto& bp = eye.borderPositions;
    auto& bt = eye.borderTriangles;
    bp.clear();
    bt.clear();
    const auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
        const int k = int(bp.size());
        bp.insert(bp.end(), {a, b, c, d});
        bt.insert(bt.end(), {k, k + 1, k + 2, k, k + 2, k + 3});
    };
    for (int k = 0; k < n; ++k) {
        const Vec3 b0 = at(k, 0), b1 = at(k + 1, 0), t0 = at(k, n), t1 = at(k + 1, n);
        const Vec3 l0 = at(0, k), l1 = at(0, k + 1), r0 = at(n, k), r1 = at(n, k + 1);
        quad(b0, b1, Vec3(b1.x, y0, 0), Vec3(b0.x, y0, 0));
        quad(t0, t1, Vec3(t1.x, y1, 0), Vec3(t0.x, y1, 0));
        quad(l0, l1, Vec3(x0, l1.y, 0), Vec3(x0, l0.y, 0));
        quad(r0, r1, Vec3(x1, r1.y, 0), Vec3(x1, r0.y, 0));
    }
    const Vec3 bl = at(0, 0), br = at(n, 0), tl = at(0, n), tr = at(n, n);
    quad(Vec3(x0, y0, 0), Vec3(bl.x, y0, 0), bl, Vec3(x0, bl.y, 0));
    quad(Vec3(x1, y0, 0), Vec3(br.x, y0, 0), br, Vec3(x1, br.y, 0));
    quad(Vec3(x0, y1, 0), Vec3(tl.x, y1, 0), tl, Vec3(x0, tl.y, 0));
    quad(Vec3(x1, y1, 0), Vec3(tr.x, y1, 0), tr, Vec3(x1, tr.y, 0));

    eye.quad.Clear();
    eye.quad.set_vertices(std::move(positions));
    eye.quad.set_uv(std::move(uvs));
    eye.quad.set_triangles(std::move(triangles));
    eye.meshBuilt = true;
}

void LensDistortionPass::BuildBorder() {
    if (!border_) {
        border_ = std::make_unique<Mesh>("Lens border");
        borderMaterial_ = std::make_unique<Material>(kBorderShader, "Lens border");
    }
    std::vector<Vec3> positions;
    std::vector<int> own[2], both;
    for (int i = 0; i < 2; ++i) {
        if (!eyes_[size_t(i)]) continue;
        const Eye& eye = *eyes_[size_t(i)];
        const int base = int(positions.size());
        positions.insert(positions.end(), eye.borderPositions.begin(), eye.borderPositions.end());
        for (int t : eye.borderTriangles) own[i].push_back(base + t);
        both.insert(both.end(), own[i].begin(), own[i].end());
    }
    border_->Clear();
    border_->set_vertices(std::move(positions));
    border_->set_subMeshCount(3);
    border_->SetTriangles(std::move(own[0]), 0);
    border_->SetTriangles(std::move(own[1]), 1);
    border_->SetTriangles(std::move(both), 2);
    borderBuilt_ = true;
}

void LensDistortionPass::Stop() {
    for (auto& eye : eyes_) {
        if (eye && eye->camera) eye->camera->ResetProjectionMatrix();
        eye.reset();
    }
    border_.reset();
    borderMaterial_.reset();
    borderBuilt_ = false;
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

void LensDistortionPass::AddDraws(bool left, bool right, std::vector<DrawItem>& items) {
    if (!left && !right) return;
    if (border_) {
        border_->PrepareForDraw();
        DrawItem item;
        item.mesh = border_->gpuHandle();
        item.subMesh = left && right ? 2 : left ? 0 : 1;
        item.material = borderMaterial_.get();
        item.renderQueue = RenderQueue::Overlay;
        items.push_back(item);
    }
    for (int i = 0; i < 2; ++i) {
        if (!(i == 0 ? left : right)) continue;
        Eye& eye = *eyes_[size_t(i)];
        eye.quad.PrepareForDraw();
        DrawItem item;
        item.mesh = eye.quad.gpuHandle();
        item.material = &eye.material;
        item.renderQueue = RenderQueue::Overlay;
        items.push_back(item);
    }
}

void LensDistortionPass::EyeDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    bool has[2] = {};
    for (int i = 0; i < 2; ++i) {
        const auto& eye = eyes_[size_t(i)];
        has[i] = eye && eye->picture && eye->picture->IsCreated();
    }
    AddDraws(has[0], has[1], items);
}

void LensDistortionPass::CollectOverlayDraws(std::vector<DrawItem>& items) {
    if (!active_) return;
    bool drawn[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto& eye = eyes_[size_t(i)];
        if (!eye || !eye->drawn) continue;
        eye->drawn = false;
        drawn[i] = true;
    }
    AddDraws(drawn[0], drawn[1], items);
}

}  // namespace arbook
