/*
 * Sizes and places root canvases so that their units map to the screen or to a camera's view, then
 * lays out the tree below. UpdateLayout drives this: it takes the scale factor from a CanvasScaler
 * if there is one, sets the rectangle and transform, and runs the layout groups last. Nested
 * canvases take their mode, camera and order from the topmost canvas above them.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(RenderMode, {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                  {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                  {"WorldSpace", RenderMode::WorldSpace}});
ARBOOK_REGISTER_ENUM(ScaleMode, {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                 {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                                 {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}});

ARBOOK_REGISTER_COMPONENT(Canvas, [](auto& t) {
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("worldCamera", &Canvas::worldCamera);
    t.Field("planeDistance", &Canvas::planeDistance);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("overrideSorting", &Canvas::overrideSorting);
    t.Field("scaleFactor", &Canvas::scaleFactor);
    t.Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit);
});
ARBOOK_REGISTER_ENUM(ScreenMatchMode, {{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                       {"Expand", ScreenMatchMode::Expand},
                                       {"Shrink", ScreenMatchMode::Shrink}});
ARBOOK_REGISTER_COMPONENT(CanvasScaler, [](auto& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("scaleFactor", &CanvasScaler::scaleFactor);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("screenMatchMode", &CanvasScaler::screenMatchMode);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    t.Field("referenceDpi", &CanvasScaler::referenceDpi);
});
ARBOOK_REGISTER_COMPONENT(CanvasGroup, [](auto& t) {
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("interactable", &CanvasGroup::interactable);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
});

// Starts at the parent, so that this canvas cannot count as its own ancestor.
bool Canvas::isRootCanvas() const {
    SceneObject* p = sceneObject()->parent();
    return !p || !p->GetComponentInParent<Canvas>(true);
}

// Does not stop at the first canvas found: each one higher up replaces the last, so the topmost
// wins. With none above, the result is this canvas.
Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (SceneObject* p = sceneObject()->parent(); p; p = p->parent())
        if (auto* c = p->GetComponent<Canvas>()) root = c;
    return const_cast<Canvas*>(root);
}

// Reads the root's mode, so a nested canvas's own renderMode has no effect here.
RenderMode Canvas::effectiveRenderMode() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera)
        return RenderMode::ScreenSpaceOverlay;
    return root->renderMode;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (effectiveRenderMode()) {
        case RenderMode::ScreenSpaceOverlay:
            return nullptr;
        case RenderMode::ScreenSpaceCamera:
            // Not null here, since effectiveRenderMode reports an overlay when the camera is
            // missing.
            return root->worldCamera.get();
        case RenderMode::WorldSpace:
            return root->worldCamera ? root->worldCamera.get() : Camera::main();
    }
    return nullptr;
}

// Counts the root canvases that come before this one's root in the engine's object order, so the
// third root gets 2 and canvases nested in it get 2 as well. Without an engine the result is 0.
int Canvas::renderOrder() const {
    int i = 0;
    if (auto* e = Engine::Current())
        for (auto* c : e->FindObjectsOfType<Canvas>()) {
            if (!c->isRootCanvas()) continue;
            if (c == rootCanvas()) return i;
            ++i;
        }
    return i;
}

float CanvasScaler::ComputeScaleFactor() const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize:
            return scaleFactor;
        case ScaleMode::ScaleWithScreenSize: {
            // The sizes are divisors below, so an unusable reference leaves the scale at 1.
            if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
            // Works in powers of two so that opposite ratios cancel: 2 and 0.5 blend halfway to 1,
            // not 1.25. A 1600 by 600 screen against 800 by 600 gives lw = 1 and lh = 0, so Expand
            // yields 1, Shrink yields 2, and a match of 0.5 yields about 1.41.
            const float lw = std::log2(float(Screen::width()) / referenceResolution.x);
            const float lh = std::log2(float(Screen::height()) / referenceResolution.y);
            if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(lw, lh));
            if (screenMatchMode == ScreenMatchMode::Shrink) return std::exp2(std::max(lw, lh));
            return std::exp2(lw + (lh - lw) * Mathf::Clamp01(matchWidthOrHeight));
        }
        case ScaleMode::ConstantPhysicalSize:
            return Screen::dpi() / (referenceDpi > 0 ? referenceDpi : 96);
    }
    return 1;
}

void Canvas::Awake() { UpdateLayout(); }

void Canvas::UpdateLayout() {
    if (!isRootCanvas()) return;
    auto* rt = GetComponent<RectTransform>();
    // The code below needs a rectangle, so a canvas object that lacks one gets it here.
    if (!rt) rt = sceneObject()->AddComponent<RectTransform>();
    const RenderMode mode = effectiveRenderMode();
    if (mode == RenderMode::WorldSpace) {
        // A world-space canvas keeps its own size and place; just its contents are laid out.
        rt->sizeDriven_ = false;
        LayoutGroup::LayOutTree(*rt);
        return;
    }
    // Overwritten on each layout, so a scale factor set by hand lasts only on a canvas without a
    // scaler.
    if (auto* scaler = GetComponent<CanvasScaler>()) scaleFactor = scaler->ComputeScaleFactor();
    const float scale = scaleFactor > 0 ? scaleFactor : 1;
    Transform* t = transform();
    rt->ChangeKeepingLayout([&] {
        rt->sizeDriven_ = true;
        // With both anchors at one point, sizeDelta is the full size instead of a difference from
        // a parent.
        rt->anchorMin_ = rt->anchorMax_ = Vec2(0);
        rt->pivot_ = Vec2(0.5f);
        if (mode == RenderMode::ScreenSpaceOverlay) {
            const Vec2 screen(float(Screen::width()), float(Screen::height()));
            // Dividing by the scale and then scaling the transform by it covers the screen
            // exactly: 1920 by 1080 at scale 2 becomes 960 by 540 units, each two pixels wide. The
            // pivot is central, hence the position at half the screen.
            rt->drivenSize_ = rt->sizeDelta_ = screen / scale;
            t->set_position(Vec3(screen * 0.5f, 0));
            t->set_rotation(Quat::identity);
            t->set_localScale(Vec3(scale));
            return;
        }
        Camera* cam = worldCamera.get();
        const Rect px = cam->pixelRect();
        rt->drivenSize_ = rt->sizeDelta_ = px.size() / scale;
        const float d = planeDistance;
        // Height of the camera's view at the plane. In perspective it grows with distance: 60
        // degrees at 100 gives about 115.5. In orthographic mode distance does not matter.
        const float worldHeight = cam->orthographic
                                      ? 2 * cam->orthographicSize
                                      : 2 * d * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
        // World units per canvas unit. A view 115.5 high over 1080 pixels at scale 1 gives about
        // 0.107; a viewport without height falls back to 1 to avoid dividing by zero.
        const float unit = px.height > 0 ? worldHeight / (px.height / scale) : 1;
        t->set_position(cam->transform()->position() + cam->transform()->forward() * d);
        t->set_rotation(cam->transform()->rotation());
        t->set_localScale(Vec3(unit));
    });
    // Comes after the canvas has its size, because the elements below are laid out within it.
    LayoutGroup::LayOutTree(*rt);
}

// Lays out each root canvas immediately, and does nothing without a current engine.
void Canvas::ForceUpdateCanvases() {
    auto* e = Engine::Current();
    if (!e) return;
    for (auto* c : e->FindObjectsOfType<Canvas>())
        if (c->isRootCanvas()) c->UpdateLayout();
}

}  // namespace arbook
