#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <array>

#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"

namespace arbook {

RenderSystem::RenderSystem(Engine& engine) {
    engine.AddPhaseHook(FramePhase::Render, [this] { RenderFrame(); });
}

void RenderSystem::AddRenderer(Renderer* r) {
    if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}
void RenderSystem::RemoveRenderer(Renderer* r) { std::erase(renderers_, r); }
void RenderSystem::AddDrawSource(DrawSource* s, bool beforeOthers) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end())
        sources_.insert(beforeOthers ? sources_.begin() : sources_.end(), s);
}
void RenderSystem::RemoveDrawSource(DrawSource* s) { std::erase(sources_, s); }

int RenderSystem::AddBeginCameraRendering(CameraRenderingHandler handler) {
    handlers_.push_back({nextHandler_, std::move(handler)});
    return nextHandler_++;
}

int RenderSystem::AddViewFilter(ViewFilter filter) {
    filters_.emplace_back(nextHandler_, std::move(filter));
    return nextHandler_++;
}

void RenderSystem::RemoveViewFilter(int id) {
    std::erase_if(filters_, [id](const auto& f) { return f.first == id; });
}

void RenderSystem::RemoveBeginCameraRendering(int id) {
    std::erase_if(handlers_, [id](const Handler& h) { return h.id == id; });
}

int RenderPipelineManager::AddBeginCameraRendering(CameraRenderingHandler handler) {
    auto* e = Engine::Current();
    return e ? e->Service<RenderSystem>().AddBeginCameraRendering(std::move(handler)) : 0;
}

void RenderPipelineManager::RemoveBeginCameraRendering(int id) {
    if (auto* e = Engine::Current())
        if (auto* rs = e->FindService<RenderSystem>()) rs->RemoveBeginCameraRendering(id);
}

void RenderSystem::RaiseBeginCameraRendering(Camera& camera) {
    // Handlers may subscribe or unsubscribe while being called: walk a snapshot of ids.
    std::vector<int> ids;
    for (auto& h : handlers_) ids.push_back(h.id);
    ScriptableRenderContext context{&Graphics::device()};
    Ref<Camera> cam(&camera);
    for (int id : ids) {
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
        if (it == handlers_.end() || !cam) continue;
        auto fn = it->fn;  // the handler may remove itself
        Engine::Guard("begin-camera-rendering", &camera, [&] { fn(context, camera); });
    }
}

void RenderSystem::RenderFrame() {
    auto cameras = Camera::allCameras();
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    std::vector<Ref<Camera>> order(cameras.begin(), cameras.end());
    for (auto& c : order)
        if (c && c->isActiveAndEnabled()) RenderCamera(*c);

    std::vector<DrawItem> overlay;
    for (auto* s : sources_) s->CollectOverlayDraws(overlay);
    if (!overlay.empty()) {
        ViewDraw view;
        view.cameraName = "Overlay";
        view.projection =
            glm::ortho(0.0f, float(Screen::width()), 0.0f, float(Screen::height()), -1000.0f, 1000.0f);
        view.targetWidth = Screen::width();
        view.targetHeight = Screen::height();
        view.viewport = {0, 0, Screen::width(), Screen::height()};
        view.clearFlags = CameraClearFlags::Nothing;
        view.items = std::move(overlay);
        Graphics::device().DrawView(view);
    }
    Graphics::device().EndFrame();
}

void RenderSystem::RenderCamera(Camera& camera) {
    Camera* previous = current_;
    current_ = &camera;
    Ref<Camera> cam(&camera);
    RaiseBeginCameraRendering(camera);
    if (cam) {
        if (camera.targetTexture) camera.targetTexture->PrepareForDraw();
        ViewDraw view = BuildView(camera);
        for (auto& [id, filter] : filters_) filter(camera, view);
        Graphics::device().DrawView(view);
    }
    current_ = previous;
}

namespace {

// Planes of the view volume from a clip matrix (Gribb and Hartmann), normals pointing inwards.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (auto& plane : p) plane /= glm::length(Vec3(plane));
    return p;
}

bool Outside(const std::array<Vec4, 6>& planes, const Bounds& b) {
    for (auto& p : planes) {
        const Vec3 n(p);
        const float r = glm::dot(b.extents, glm::abs(n));
        if (glm::dot(n, b.center) + p.w < -r) return true;
    }
    return false;
}

void PrepareTextures(const Material& m) {
    for (auto& [name, v] : m.values())
        if (v.type == ShaderPropertyType::Texture && v.texture) v.texture->PrepareForDraw();
}

}  // namespace

ViewDraw RenderSystem::BuildView(const Camera& camera) {
    ViewDraw view;
    view.cameraName = camera.sceneObject()->name();
    view.camera = &camera;
    view.worldToCamera = camera.worldToCameraMatrix();
    view.projection = camera.projectionMatrix();
    const Vec2 size = camera.targetSize();
    view.targetWidth = int(size.x);
    view.targetHeight = int(size.y);
    view.target = camera.targetTexture ? camera.targetTexture->gpuHandle() : 0;
    const Rect px = camera.pixelRect();
    view.viewport = {int(px.x + 0.5f), int(px.y + 0.5f), int(px.width + 0.5f), int(px.height + 0.5f)};
    view.clearFlags = camera.clearFlags;
    view.clearColor = camera.backgroundColor;

    const auto planes = FrustumPlanes(view.projection * view.worldToCamera);
    const Vec3 eye = camera.transform()->position();
    const Vec3 forward = camera.transform()->forward();
    std::vector<DrawItem> items;
    for (Renderer* r : renderers_) {
        if (!r->isActiveAndEnabled()) continue;
        if (!LayerMask(camera.cullingMask).Contains(r->sceneObject()->layer())) continue;
        if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
        Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Bounds b = r->bounds();
        if (Outside(planes, b)) continue;
        mesh->PrepareForDraw();
        const float distance =
            camera.orthographic ? glm::dot(b.center - eye, forward) : glm::length(b.center - eye);
        const auto* text = r->GetComponent<TextMesh>();
        const auto materials = r->sharedMaterials();
        for (int i = 0; i < int(materials.size()); ++i) {
            Material* m = materials[size_t(i)];
            if (!m) continue;
            PrepareTextures(*m);
            DrawItem item;
            item.mesh = mesh->gpuHandle();
            // Materials beyond the submeshes draw the last submesh again.
            item.subMesh = std::min(i, mesh->subMeshCount() - 1);
            item.material = m;
            item.localToWorld = r->transform()->localToWorldMatrix();
            item.renderer = r;
            item.text = text;
            item.renderQueue = m->renderQueue();
            item.distance = distance;
            items.push_back(item);
        }
    }
    for (auto* s : sources_) s->CollectCameraDraws(camera, items);

    auto transparent = [](const DrawItem& d) { return d.renderQueue > RenderQueue::GeometryLast; };
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        const bool ta = transparent(a), tb = transparent(b);
        if (ta != tb) return !ta;
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        return ta ? a.distance > b.distance : a.distance < b.distance;
    });
    view.items = std::move(items);
    return view;
}

}  // namespace arbook
