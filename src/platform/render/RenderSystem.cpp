/*
 * Turns the registered renderers, lights and draw sources into one sorted ViewDraw per camera and
 * hands it to the graphics device. RenderFrame runs in the engine's Render phase: it draws the
 * active cameras by depth, then the overlay, then ends the frame. For each camera, RenderCamera
 * calls the begin-camera handlers, prepares the target texture, has BuildView cull, collect and
 * sort the draws, and runs the view filters over the result. Registered entries are used without a
 * null check, so each must be removed before it is destroyed.
 */
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/Light.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/render/TextMesh.h"

namespace arbook {

RenderSystem::RenderSystem(Engine& engine) {
    // The hook holds a bare `this`, so it must not run once this object is gone.
    engine.AddPhaseHook(FramePhase::Render, [this] { RenderFrame(); });
}

void RenderSystem::AddRenderer(Renderer* r) {
    // A second entry for the same renderer would draw it twice.
    if (std::find(renderers_.begin(), renderers_.end(), r) == renderers_.end()) renderers_.push_back(r);
}
void RenderSystem::RemoveRenderer(Renderer* r) { std::erase(renderers_, r); }
// With A and B registered, adding C with beforeOthers gives C, A, B. The order shows in the
// overlay, which is not sorted, and between camera draws that tie in BuildView's stable sort.
// Adding a source again leaves it where it was.
void RenderSystem::AddDrawSource(DrawSource* s, bool beforeOthers) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end())
        sources_.insert(beforeOthers ? sources_.begin() : sources_.end(), s);
}
void RenderSystem::RemoveDrawSource(DrawSource* s) { std::erase(sources_, s); }
void RenderSystem::AddLight(Light* l) {
    if (std::find(lights_.begin(), lights_.end(), l) == lights_.end()) lights_.push_back(l);
}
void RenderSystem::RemoveLight(Light* l) { std::erase(lights_, l); }

int RenderSystem::AddBeginCameraRendering(CameraRenderingHandler handler) {
    handlers_.push_back({nextHandler_, std::move(handler)});
    return nextHandler_++;
}

// Filters take their ids from the same counter as the begin-camera handlers, so an id given to one
// list never matches an entry in the other.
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
    // With no current engine, or no render system in it, there is nothing to remove and the call
    // does nothing.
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
        // Looking the id up again skips a handler that an earlier one removed. A handler added
        // during the walk is not in the snapshot and waits for the next raise. The camera is
        // tested each time too, since a handler may destroy it.
        auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const Handler& h) { return h.id == id; });
        if (it == handlers_.end() || !cam) continue;
        auto fn = it->fn;  // the handler may remove itself
        Engine::Guard("begin-camera-rendering", &camera, [&] { fn(context, camera); });
    }
}

void RenderSystem::RenderFrame() {
    auto cameras = Camera::allCameras();
    // Lower depth draws first, so higher cameras land on top; equal depths keep the order of
    // allCameras.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
    // Handlers run while this list is walked and may destroy or disable a camera still to come, so
    // each is held by Ref and checked just before its turn.
    std::vector<Ref<Camera>> order(cameras.begin(), cameras.end());
    for (auto& c : order)
        if (c && c->isActiveAndEnabled()) RenderCamera(*c);

    std::vector<DrawItem> overlay;
    for (auto* s : sources_) s->CollectOverlayDraws(overlay);
    if (!overlay.empty()) {
        ViewDraw view;
        view.cameraName = "Overlay";
        // One unit is one pixel with the origin at the bottom left. The view leaves its target at
        // 0, the back buffer, and clears nothing, so the overlay lies over what the cameras drew
        // there. View filters are not run on it.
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
    // Saved and put back rather than cleared, so that a camera rendered from inside another's
    // handler leaves the outer one current again.
    Camera* previous = current_;
    current_ = &camera;
    Ref<Camera> cam(&camera);
    RaiseBeginCameraRendering(camera);
    if (cam) {
        // Comes after the handlers, which may still change the camera, and before BuildView, which
        // reads the texture's handle.
        if (camera.targetTexture) camera.targetTexture->PrepareForDraw();
        ViewDraw view = BuildView(camera);
        // Filters see the list already culled and sorted; nothing sorts it again, so items they
        // add are drawn where they put them.
        for (auto& [id, filter] : filters_) filter(camera, view);
        Graphics::device().DrawView(view);
    }
    current_ = previous;
}

namespace {

// Planes of the view volume from a clip matrix (Gribb and Hartmann), normals pointing inwards.
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // glm matrices are indexed by column, so the transpose makes t[i] a row of m. A point is
    // inside when -w <= x <= w in clip space, which gives row 3 plus or minus row 0, and likewise
    // for y and z.
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    // With unit normals, plane.w is a true distance that Outside can compare with a box's size.
    for (auto& plane : p) plane /= glm::length(Vec3(plane));
    return p;
}

bool Outside(const std::array<Vec4, 6>& planes, const Bounds& b) {
    for (auto& p : planes) {
        const Vec3 n(p);
        // The box's half-size measured along the normal. For the plane x >= 0 and extents of 1, r
        // is 1: a centre at x = -0.5 is kept, one at -2 is culled. A box near a corner of the
        // volume may pass though it is out of view, which costs a draw but loses nothing visible.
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

// Reads view.cameraPosition to rank the lamps, so that must be set first.
void RenderSystem::CollectLights(ViewDraw& view) const {
    view.ambientSky = RenderSettings::ambientSkyColor();
    view.ambientGround = RenderSettings::ambientGroundColor();
    struct Ranked {
        float importance;
        ViewLight light;
    };
    std::vector<Ranked> ranked;
    for (Light* l : lights_) {
        if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
        ViewLight v;
        v.type = l->type;
        v.position = l->transform()->position();
        v.direction = l->transform()->forward();
        v.color = Color(Vec3(l->color), 1);
        v.intensity = l->intensity;
        // Kept above zero because the importance below divides by it.
        v.range = std::max(l->range, 1e-4f);
        // Spot angles are full cone angles, so 60 degrees becomes a half-angle of 30 and a
        // cosOuter of about 0.866. The inner cone is held just within the outer: 80 degrees inside
        // that 60 is cut to a half-angle of about 29.97.
        const float outer = Mathf::Clamp(l->spotAngle, 1e-3f, 179.0f) * 0.5f * Mathf::Deg2Rad;
        const float inner = Mathf::Clamp(l->innerSpotAngle * 0.5f * Mathf::Deg2Rad, 0.0f, outer * 0.999f);
        v.cosOuter = std::cos(outer);
        v.cosInner = std::cos(inner);
        const float strength = glm::dot(Vec3(v.color), Vec3(0.3f, 0.59f, 0.11f)) * v.intensity;
        // Suns light everything; a nearby lamp matters more than a far one.
        const float importance =
            l->type == LightType::Directional
                ? 1e6f + strength
                : strength / (1 + glm::length(v.position - view.cameraPosition) / v.range);
        ranked.push_back({importance, v});
    }
    // The default sun stands in only when no light is enabled with a positive intensity; one dim
    // lamp is enough to keep it out.
    if (ranked.empty()) {
        ViewLight sun;
        sun.direction = RenderSettings::defaultLightDirection();
        sun.color = RenderSettings::defaultLightColor();
        view.lights.push_back(sun);
        return;
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.importance > b.importance; });
    for (size_t i = 0; i < ranked.size() && i < size_t(ViewDraw::MaxLights); ++i)
        view.lights.push_back(ranked[i].light);
}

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
    // Adding 0.5 before the cast rounds to the nearest pixel, 10.6 to 11, where the cast alone
    // would give 10.
    view.viewport = {int(px.x + 0.5f), int(px.y + 0.5f), int(px.width + 0.5f), int(px.height + 0.5f)};
    view.clearFlags = camera.clearFlags;
    view.clearColor = camera.backgroundColor;
    view.cameraPosition = camera.transform()->position();
    view.time = Time::time();
    CollectLights(view);

    const auto planes = FrustumPlanes(view.projection * view.worldToCamera);
    const Vec3 eye = camera.transform()->position();
    const Vec3 forward = camera.transform()->forward();
    std::vector<DrawItem> items;
    for (Renderer* r : renderers_) {
        if (!r->isActiveAndEnabled()) continue;
        if (!LayerMask(camera.cullingMask).Contains(r->sceneObject()->layer())) continue;
        if (r->shadowCastingMode == ShadowCastingMode::ShadowsOnly) continue;
        r->PrepareForDraw();
        Mesh* mesh = r->drawMesh();
        if (!mesh || mesh->vertexCount() == 0) continue;
        const Bounds b = r->bounds();
        if (Outside(planes, b)) continue;
        // Left until after culling, so a mesh out of view is not prepared for this camera.
        mesh->PrepareForDraw();
        // For a centre at (3, 0, 4) from an eye looking along +Z, the orthographic distance is 4
        // and the perspective one 5.
        const float distance =
            camera.orthographic ? glm::dot(b.center - eye, forward) : glm::length(b.center - eye);
        const auto* text = r->GetComponent<TextMesh>();
        const auto materials = r->sharedMaterials();
        const Mat4 matrix = r->drawMatrix();
        const std::span<const Mat4> joints = r->jointMatrices();
        for (int i = 0; i < int(materials.size()); ++i) {
            Material* m = materials[size_t(i)];
            // An empty slot is skipped but still counts, so later materials keep their own
            // submesh.
            if (!m) continue;
            PrepareTextures(*m);
            DrawItem item;
            item.mesh = mesh->gpuHandle();
            // Materials beyond the submeshes draw the last submesh again.
            item.subMesh = std::min(i, mesh->subMeshCount() - 1);
            item.material = m;
            item.localToWorld = matrix;
            item.renderer = r;
            item.meshData = mesh;
            // Points into the renderer's own matrices, which must stay valid until DrawView
            // returns.
            item.joints = joints.empty() ? nullptr : joints.data();
            item.jointCount = int(joints.size());
            item.text = text;
            item.renderQueue = m->renderQueue();
            item.distance = distance;
            items.push_back(item);
        }
    }
    // Added before sorting, so these draws mix with the renderers' by queue and distance.
    for (auto* s : sources_) s->CollectCameraDraws(camera, items);

    // Opaque draws go by queue, then material (in the order materials first appear, so that
    // draws sharing one follow each other without a change of state), then front to back;
    // transparent ones by queue, sorting order, then back to front, so that each blends over
    // what lies behind it.
    std::unordered_map<const Material*, int> firstSeen;
    std::vector<int> group(items.size());
    // emplace leaves a known material's number alone: materials A, B, A give groups 0, 1, 0.
    for (size_t i = 0; i < items.size(); ++i)
        group[i] = firstSeen.emplace(items[i].material, int(firstSeen.size())).first->second;
    // Indices are sorted instead of the items, so group[] still matches items by position and each
    // large DrawItem is copied once, at the end.
    std::vector<size_t> order(items.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    auto transparent = [](const DrawItem& d) { return d.renderQueue > RenderQueue::GeometryLast; };
    auto sortingOrder = [](const DrawItem& d) { return d.renderer ? d.renderer->sortingOrder : 0; };
    std::stable_sort(order.begin(), order.end(), [&](size_t ia, size_t ib) {
        const DrawItem &a = items[ia], &b = items[ib];
        const bool ta = transparent(a), tb = transparent(b);
        if (ta != tb) return !ta;
        if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
        if (ta) {
            if (sortingOrder(a) != sortingOrder(b)) return sortingOrder(a) < sortingOrder(b);
            return a.distance > b.distance;
        }
        if (group[ia] != group[ib]) return group[ia] < group[ib];
        return a.distance < b.distance;
    });
    view.items.reserve(items.size());
    for (size_t i : order) view.items.push_back(items[i]);
    return view;
}

}  // namespace arbook
