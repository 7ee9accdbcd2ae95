/*
 * Keeps a renderer's material slots and registers it with the engine's render system while it is
 * enabled. The slots in materials_ may point at shared assets or at copies held in owned_;
 * material(), materials() and SetColor go through Own, which swaps a shared entry for a copy on
 * first use. The sharedMaterial functions read and write slots without copying.
 */
#include "platform/render/Renderer.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderSystem.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(ShadowCastingMode, {{"Off", ShadowCastingMode::Off},
                                         {"On", ShadowCastingMode::On},
                                         {"TwoSided", ShadowCastingMode::TwoSided},
                                         {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});

ARBOOK_REGISTER_COMPONENT(Renderer, [](auto& t) {
    // Goes through accessors because the slots are private; the fields below are public and bound
    // directly.
    t.Property("sharedMaterials", &Renderer::materialSlots, &Renderer::set_materialSlots);
    t.Field("shadowCastingMode", &Renderer::shadowCastingMode);
    t.Field("receiveShadows", &Renderer::receiveShadows);
    t.Field("sortingOrder", &Renderer::sortingOrder);
});

Renderer::~Renderer() = default;

Material* Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }

// Slots after the first are kept. A copy that was in slot 0 stays in owned_, so the next
// material() call copies the new one.
void Renderer::set_sharedMaterial(Material* m) {
    if (materials_.empty())
        materials_.emplace_back(m);
    else
        materials_[0] = m;
}

std::vector<Material*> Renderer::sharedMaterials() const {
    std::vector<Material*> out;
    for (auto& m : materials_) out.push_back(m.get());
    return out;
}

void Renderer::set_sharedMaterials(const std::vector<Material*>& ms) {
    materials_.assign(ms.begin(), ms.end());
}

// Ownership is judged by address, so a copy put back into a slot, even a different one, still
// counts as owned.
bool Renderer::HasOwnMaterial(int slot) const {
    if (slot < 0 || slot >= int(materials_.size()) || !materials_[size_t(slot)]) return false;
    for (auto& o : owned_)
        if (o.get() == materials_[size_t(slot)].get()) return true;
    return false;
}

// The slot must exist, as it is indexed unchecked after HasOwnMaterial; both callers see to that.
// An empty slot gets a fresh Standard material.
Material* Renderer::Own(int slot) {
    if (HasOwnMaterial(slot)) return materials_[size_t(slot)].get();
    Material* shared = materials_[size_t(slot)].get();
    std::unique_ptr<Material> copy =
        shared ? Material::Copy(*shared, shared->name() + " (Instance)")
               : std::make_unique<Material>("Standard", "Default-Material (Instance)");
    // Must come before the move below, which leaves `copy` null.
    materials_[size_t(slot)] = copy.get();
    owned_.push_back(std::move(copy));
    return owned_.back().get();
}

Material* Renderer::material() {
    // A renderer without slots gets an empty one, which Own then fills.
    if (materials_.empty()) materials_.emplace_back();
    return Own(0);
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    // Even a caller that just reads the list makes a copy for each slot not yet owned.
    for (int i = 0; i < int(materials_.size()); ++i) out.push_back(Own(i));
    return out;
}

Bounds Renderer::bounds() const {
    Mesh* m = drawMesh();
    // With no mesh the box has no size and sits at the object's position.
    if (!m) return Bounds(transform()->position(), Vec3(0));
    return m->bounds().Transformed(transform()->localToWorldMatrix());
}

Mat4 Renderer::drawMatrix() const { return transform()->localToWorldMatrix(); }

Color Renderer::GetColor(std::string_view property) const {
    Material* m = sharedMaterial();
    if (!m) return Colors::white;
    return property.empty() ? m->color() : m->GetColor(property);
}

void Renderer::SetColor(std::string_view property, const Color& color) {
    // Taking material() first makes the copy, so the write below cannot reach the shared asset.
    Material* m = material();
    if (property.empty())
        m->set_color(color);
    else
        m->SetColor(property, color);
}

void Renderer::OnEnable() {
    // Without a current engine there is no list to join, and the call does nothing.
    if (auto* e = Engine::Current()) e->Service<RenderSystem>().AddRenderer(this);
}

void Renderer::OnDisable() {
    if (auto* e = Engine::Current()) e->Service<RenderSystem>().RemoveRenderer(this);
}

}  // namespace arbook
