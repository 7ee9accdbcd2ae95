#pragma once
// Base of visible UI elements: a colour, a material, a rectangle to raycast against, and the
// geometry a backend draws (PopulateMesh). The drawn colour is color() times the tint that
// controls apply (CrossFadeColor) times the alpha of enclosing canvas groups.

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/tween/IColorTarget.h"

namespace arbook {

class Camera;
class Canvas;
class RectTransform;

struct UIVertex {
    Vec3 position{0};  // in the element's local space
    Color color{1};
    Vec2 uv0{0};
};

struct UIGeometry {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;  // three a triangle, clockwise seen from the front (-Z)
};

class Graphic : public Component, public IColorTarget {
public:
    Graphic();
    ~Graphic() override;

    Color color() const { return color_; }
    void set_color(const Color& c);
    bool raycastTarget = true;

    // An override, else the default UI material.
    Material* material() const;
    void set_material(Material* m);
    // The override as content sets it (null: the default).
    const AssetRef<Material>& materialSlot() const { return material_; }
    void set_materialSlot(AssetRef<Material> m) { material_ = std::move(m); }
    static Material* defaultGraphicMaterial();
    // The texture drawn: white unless the element shows an image.
    virtual Texture* mainTexture() const;

    Canvas* canvas() const;
    RectTransform* rectTransform() const;
    // Draw order within the root canvas (parents before children, siblings in order); -1 when
    // the element is not drawn.
    int depth() const;

    // Controls tint the element through these; a duration of 0 (or less) applies at once, else
    // the tint moves there over `duration` seconds.
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha,
                        bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    Color tintColor() const { return tint_; }
    // color × tint × canvas-group alpha.
    Color drawColor() const;

    // Whether a screen point over the rectangle hits this element: active, a raycast target,
    // not under a canvas group that blocks raycasts, and valid by IsRaycastLocationValid.
    virtual bool Raycast(Vec2 screenPoint, const Camera* eventCamera) const;
    virtual bool IsRaycastLocationValid(Vec2 screenPoint, const Camera* eventCamera) const;

    // The element's triangles in its local space.
    virtual void PopulateMesh(UIGeometry& out) const;
    // Bumped when the geometry or colour may have changed.
    uint64_t version() const { return version_; }
    void SetVerticesDirty() { ++version_; }

    void Update() override;

    // Colour tweens drive the graphic's colour (a UI element has one; the property is not used).
    Color GetColor(std::string_view) const override { return color_; }
    void SetColor(std::string_view, const Color& c) override { set_color(c); }

protected:
    void AddQuad(UIGeometry& out, Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax) const;

private:
    Color color_{1, 1, 1, 1};
    AssetRef<Material> material_;
    Color tint_{1, 1, 1, 1};
    Color tintFrom_{1, 1, 1, 1};
    Color tintTo_{1, 1, 1, 1};
    float fadeTime_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = false;
    uint64_t version_ = 1;
};

}  // namespace arbook
