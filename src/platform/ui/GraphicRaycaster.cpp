/*
 * Turns a pointer position into hits on the graphics of one canvas. Raycast first rejects points
 * outside the view, then looks for a blocking collider, gathers the graphics under the point and
 * sorts them topmost first. A last pass drops those that face away, lie behind the ray or are
 * blocked, and appends the rest to the shared results. The priority methods and rootRaycaster
 * supply what RaycastComesFirst needs to rank these hits against those of other raycasters.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>
#include <limits>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(BlockingObjects, {{"None", BlockingObjects::None}, {"ThreeD", BlockingObjects::ThreeD}});

ARBOOK_REGISTER_COMPONENT(GraphicRaycaster, [](auto& t) {
    t.template Base<BaseRaycaster>();
    t.Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics);
    t.Field("blockingObjects", &GraphicRaycaster::blockingObjects);
    t.Field("blockingMask", &GraphicRaycaster::blockingMask);
});

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

int GraphicRaycaster::sortOrderPriority() const {
    Canvas* c = canvas();
    // Canvases that are not overlays report INT_MIN, so an overlay with a higher order sorts
    // before them, and two such canvases tie and fall through to later criteria.
    return c && c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay ? c->sortingOrder : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const {
    Canvas* c = canvas();
    return c && c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay ? c->rootCanvas()->renderOrder()
                                                                           : INT_MIN;
}

BaseRaycaster* GraphicRaycaster::rootRaycaster() {
    Canvas* c = canvas();
    if (!c) return this;
    // Raycasters under one root share this result, which is what allows their depths to be
    // compared. Without a raycaster on the root, each stands for itself.
    auto* r = c->rootCanvas()->GetComponent<GraphicRaycaster>();
    return r ? r : this;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
    Canvas* c = canvas();
    if (!c) return;
    // The rectangle tests below read the layout, so it has to be current first.
    c->rootCanvas()->UpdateLayout();
    Camera* cam = eventCamera();
    const Vec2 pos = eventData.position;

    // Points outside the camera's viewport see nothing of its canvases.
    if (cam) {
        const Vec3 vp = cam->ScreenToViewportPoint(Vec3(pos, 0));
        if (vp.x < 0 || vp.x > 1 || vp.y < 0 || vp.y > 1) return;
    } else if (pos.x < 0 || pos.y < 0 || pos.x > float(Screen::width()) || pos.y > float(Screen::height())) {
        return;
    }

    // Infinity means nothing blocks, so the later distance check lets every finite distance pass.
    float hitDistance = std::numeric_limits<float>::infinity();
    const Ray ray = RectTransformUtility::ScreenPointToRay(cam, pos);
    if (cam && blockingObjects == BlockingObjects::ThreeD) {
        RaycastHit hit;
        // The search covers only the depth of the camera's range: planes at 1 and 100 give a
        // length of 99.
        if (Physics::Raycast(ray, hit, cam->farClipPlane - cam->nearClipPlane, blockingMask))
            hitDistance = hit.distance;
    }

    // Graphics of this canvas (not of nested canvases), topmost first.
    struct Found {
        Graphic* graphic;
        int depth;
    };
    std::vector<Found> found;
    for (Graphic* g : sceneObject()->GetComponentsInChildren<Graphic>()) {
        // canvas() looks up the parents, so a graphic beneath a nested canvas reports that one and
        // is left to its raycaster.
        if (g->canvas() != c || !g->raycastTarget) continue;
        const int depth = g->depth();
        // Negative means the graphic is not drawn.
        if (depth < 0) continue;
        auto* rt = g->rectTransform();
        if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, pos, cam)) continue;
        // Judged by the transform's position alone, so a large graphic is kept or dropped as a
        // whole.
        if (cam && cam->WorldToScreenPoint(rt->transform()->position()).z > cam->farClipPlane) continue;
        if (!g->Raycast(pos, cam)) continue;
        // What a clipping rectangle hides cannot be touched either.
        if (!RectMask2D::PointVisible(g->transform(), pos, cam)) continue;
        found.push_back({g, depth});
    }
    // Greater depth is drawn later and so lies on top. The indices handed out below follow this
    // order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.depth > b.depth; });

    // True whenever there is no camera, which is what lets the branches for other canvases use cam
    // without a check.
    const bool overlay = !cam || c->effectiveRenderMode() == RenderMode::ScreenSpaceOverlay;
    for (auto& f : found) {
        Transform* t = f.graphic->transform();
        const Vec3 forward = t->forward();
        if (ignoreReversedGraphics) {
            // A graphic seen from behind is not hit.
            const bool facing = overlay ? glm::dot(Vec3(0, 0, 1), forward) > 0
                                        : glm::dot(t->position() - cam->transform()->position() -
                                                       cam->transform()->forward() * cam->nearClipPlane,
                                                   forward) >= 0;
            if (!facing) continue;
        }
        float distance = 0;
        if (!overlay) {
            // Intersects the ray with the graphic's plane. A plane 10 units straight ahead and
            // square to the ray gives 10; a negative value puts it behind the origin.
            distance = glm::dot(forward, t->position() - ray.origin) / glm::dot(forward, ray.direction);
            if (distance < 0) continue;
        }
        // A collider at 5 hides a graphic at 8, and one at exactly 5 too.
        if (distance >= hitDistance) continue;
        RaycastResult r;
        r.gameObject = f.graphic->sceneObject();
        r.module = this;
        r.distance = distance;
        // The list may already hold hits from earlier raycasters, so this numbers them all in
        // order of discovery and serves as the last tie-breaker in sorting.
        r.index = int(results.size());
        r.depth = f.depth;
        // Taken from the root, so canvases under the same root tie here and are separated by
        // depth.
        r.sortingOrder = c->rootCanvas()->sortingOrder;
        r.screenPosition = pos;
        r.worldPosition = ray.GetPoint(distance);
        // Forward points away from the viewer, so the normal is its opposite.
        r.worldNormal = -forward;
        results.push_back(r);
    }
}

}  // namespace arbook
