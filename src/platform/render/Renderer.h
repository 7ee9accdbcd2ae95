#pragma once
// Base of components that draw: enabled state, materials (one a submesh) and shadows.
//
// Shared vs own material, as the original engine: sharedMaterial() is the asset that may be
// shared by many renderers; the first material() call replaces that slot with a copy owned by
// this renderer and returns it, and later calls return the same copy. Changing the copy affects
// no other object. Copies live until the renderer is destroyed.

#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Bounds.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Material.h"
#include "platform/tween/IColorTarget.h"

namespace arbook {

class Mesh;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component, public IColorTarget {
public:
    ~Renderer() override;

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    int sortingOrder = 0;

    Material* sharedMaterial() const;
    void set_sharedMaterial(Material* m);
    std::vector<Material*> sharedMaterials() const;
    void set_sharedMaterials(const std::vector<Material*>& ms);
    Material* material();
    void set_material(Material* m) { set_sharedMaterial(m); }
    std::vector<Material*> materials();
    void set_materials(const std::vector<Material*>& ms) { set_sharedMaterials(ms); }
    // The slots as content sets them (assets by path, or objects of the scene).
    const std::vector<AssetRef<Material>>& materialSlots() const { return materials_; }
    void set_materialSlots(std::vector<AssetRef<Material>> slots) { materials_ = std::move(slots); }
    // Whether the material in `slot` is this renderer's own copy.
    bool HasOwnMaterial(int slot) const;

    // World-space box of what it draws.
    virtual Bounds bounds() const;
    // The geometry drawn, or null.
    virtual Mesh* drawMesh() const = 0;
    // Called before each view is culled and drawn, after everything moved this frame.
    virtual void PrepareForDraw() {}
    // The matrix the mesh is drawn with: the object's localToWorld unless the renderer places it
    // itself (skinned meshes, whose joints carry the world).
    virtual Mat4 drawMatrix() const;
    // A skinned mesh's joint matrices (world space) for the view being drawn; empty otherwise.
    virtual std::span<const Mat4> jointMatrices() const { return {}; }

    void OnEnable() override;
    void OnDisable() override;

    // Colour tweens read the shared material and write the renderer's own copy, so other objects
    // with the same material keep their colour. An empty property is the material's main colour.
    Color GetColor(std::string_view property) const override;
    void SetColor(std::string_view property, const Color& color) override;

private:
    Material* Own(int slot);
    std::vector<AssetRef<Material>> materials_;
    std::vector<std::unique_ptr<Material>> owned_;
};

}  // namespace arbook
