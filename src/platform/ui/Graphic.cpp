/*
 * Supplies what visible UI elements share: colour, tint fades, draw order, hit rules and a plain
 * quad. Colour and tint changes bump the version through SetVerticesDirty, and Update moves a
 * running fade along. PopulateMesh passes the rectangle to AddQuad, which bakes drawColor into the
 * vertices. Raycast applies the canvas group rules before asking the overridable
 * IsRaycastLocationValid.
 */
#include "platform/ui/Graphic.h"

#include <functional>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(Graphic, [](auto& t) {
    t.Property("color", &Graphic::color, &Graphic::set_color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
    t.Property("material", &Graphic::materialSlot, &Graphic::set_materialSlot);
});

Graphic::Graphic() = default;
Graphic::~Graphic() = default;

void Graphic::set_color(const Color& c) {
    if (c == color_) return;
    color_ = c;
    SetVerticesDirty();
}

Material* Graphic::defaultGraphicMaterial() {
    // Created on first use and owned by the static, so callers must not delete the returned
    // pointer.
    static auto m = std::make_unique<Material>("UI/Default", "Default UI Material");
    return m.get();
}

Material* Graphic::material() const { return material_ ? material_.get() : defaultGraphicMaterial(); }
void Graphic::set_material(Material* m) { material_ = m; }
Texture* Graphic::mainTexture() const { return Texture2D::whiteTexture(); }

Canvas* Graphic::canvas() const { return sceneObject()->GetComponentInParent<Canvas>(true); }
RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

// Walks the tree from the root canvas and numbers enabled graphics until it meets this one. A root
// image with two child images gives 0, 1 and 2. Each call repeats the walk, so the cost grows with
// the size of the canvas.
int Graphic::depth() const {
    if (!isActiveAndEnabled()) return -1;
    Canvas* c = canvas();
    if (!c) return -1;
    int index = 0, found = -1;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        // Once the graphic is found, the remaining recursion unwinds here. Inactive branches take
        // no numbers.
        if (found >= 0 || !o.activeInHierarchy()) return;
        for (auto* g : o.GetComponents<Graphic>()) {
            // A disabled graphic uses no number, but its children are still visited.
            if (!g->enabled()) continue;
            if (g == this) {
                found = index;
                return;
            }
            ++index;
        }
        for (auto& child : o.children()) walk(*child);
    };
    walk(*c->rootCanvas()->sceneObject());
    return found;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                             bool useRGB) {
    // Channels that are not selected keep their present value. Starting an RGB fade halfway
    // through an alpha fade therefore freezes alpha where it is.
    Color to = tint_;
    if (useRGB) to = Color(target.x, target.y, target.z, to.w);
    if (useAlpha) to.w = target.w;
    if (duration <= 0) {
        tint_ = tintTo_ = to;
        // Also cancels a running fade, which Update would otherwise carry on from its old start.
        fadeDuration_ = 0;
        SetVerticesDirty();
        return;
    }
    tintFrom_ = tint_;
    tintTo_ = to;
    fadeTime_ = 0;
    fadeDuration_ = duration;
    fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    // The black is ignored because useRGB is false; only alpha is taken from this colour.
    CrossFadeColor(Color(0, 0, 0, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::Update() {
    if (fadeDuration_ <= 0) return;
    fadeTime_ += fadeUnscaled_ ? Time::unscaledDeltaTime() : Time::deltaTime();
    // At 0.5 s of a 2 s fade t is 0.25, so a channel going from 1 to 0 stands at 0.75. The clamp
    // stops a long frame from overshooting the target.
    const float t = Mathf::Clamp01(fadeTime_ / fadeDuration_);
    tint_ = tintFrom_ + (tintTo_ - tintFrom_) * t;
    if (t >= 1) fadeDuration_ = 0;
    SetVerticesDirty();
}

Color Graphic::drawColor() const {
    float groupAlpha = 1;
    for (SceneObject* o = sceneObject(); o; o = o->parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
            // Group alphas multiply: 0.5 inside 0.5 draws at 0.25. A group that ignores its
            // parents still counts itself before the walk ends.
            groupAlpha *= g->alpha;
            if (g->ignoreParentGroups) break;
        }
    }
    Color c = color_ * tint_;
    c.w *= groupAlpha;
    return c;
}

// Does not test the rectangle itself; GraphicRaycaster checks that before calling.
bool Graphic::Raycast(Vec2 screenPoint, const Camera* eventCamera) const {
    if (!isActiveAndEnabled() || !raycastTarget) return false;
    for (SceneObject* o = sceneObject(); o; o = o->parent()) {
        if (auto* g = o->GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
            // Tested before ignoreParentGroups, so a group's own setting holds even when it shuts
            // out its parents.
            if (!g->blocksRaycasts) return false;
            if (g->ignoreParentGroups) break;
        }
        // A nested canvas that sorts on its own ends the walk, as in the original engine.
        if (auto* c = o->GetComponent<Canvas>(); c && c->overrideSorting) break;
    }
    return IsRaycastLocationValid(screenPoint, eventCamera);
}

bool Graphic::IsRaycastLocationValid(Vec2, const Camera*) const { return true; }

void Graphic::AddQuad(UIGeometry& out, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax) const {
    const Color c = drawColor();
    // Indices are offset by the vertices already present, so several quads can share one mesh: the
    // second one uses 4, 5, 6 and 6, 7, 4.
    const int base = int(out.vertices.size());
    out.vertices.push_back({Vec3(min.x, min.y, 0), c, uvMin});
    out.vertices.push_back({Vec3(min.x, max.y, 0), c, Vec2(uvMin.x, uvMax.y)});
    out.vertices.push_back({Vec3(max.x, max.y, 0), c, uvMax});
    out.vertices.push_back({Vec3(max.x, min.y, 0), c, Vec2(uvMax.x, uvMin.y)});
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

void Graphic::PopulateMesh(UIGeometry& out) const {
    out = {};
    auto* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    AddQuad(out, Vec2(r.xMin(), r.yMin()), Vec2(r.xMax(), r.yMax()), Vec2(0), Vec2(1));
}

}  // namespace arbook
