/*
 * Measures the other renderers under its object and lays a quad beneath them on the ground plane.
 * PrepareForDraw does the work and leaves a matrix, bounds and a visible flag, which the drawing
 * getters merely return, so it has to run before they are read.
 */
#include "platform/render/ContactShadow.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Primitives.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ContactShadow, [](auto& t) {
    t.template Base<Renderer>();
    t.Field("ground", &ContactShadow::ground);
    t.Field("opacity", &ContactShadow::opacity);
    t.Field("size", &ContactShadow::size);
    t.Field("softness", &ContactShadow::softness);
    t.Field("fadeHeight", &ContactShadow::fadeHeight);
});

ContactShadow::~ContactShadow() = default;

void ContactShadow::Awake() {
    // A material from content is kept; own_ then stays empty, which later stops PrepareForDraw
    // from writing to it.
    if (sharedMaterial()) return;
    own_ = std::make_unique<Material>("Hidden/Contact Shadow", "Contact shadow");
    set_sharedMaterial(own_.get());
}

Mesh* ContactShadow::drawMesh() const {
    return visible_ ? Primitives::SharedMesh(PrimitiveType::Quad) : nullptr;
}

void ContactShadow::PrepareForDraw() {
    // Hidden until proven otherwise, so the early returns below leave no stale shadow.
    visible_ = false;
    Transform* g = ground.get();
    if (!g) {
        g = transform();
        while (g->parent()) g = g->parent();
    }
    // What stands above: every other active renderer from here down, in the ground's frame.
    const Mat4 toGround = glm::inverse(g->localToWorldMatrix());
    bool any = false;
    Vec3 lo(0), hi(0);
    for (Renderer* r : sceneObject()->GetComponentsInChildren<Renderer>()) {
        // Other contact shadows are skipped because they are not casters, and two on one object
        // would prepare each other without end.
        if (r == this || !r->isActiveAndEnabled() || dynamic_cast<ContactShadow*>(r)) continue;
        // A renderer may settle its mesh and bounds while preparing, as this class does, so this
        // comes before both are asked for.
        r->PrepareForDraw();
        if (!r->drawMesh()) continue;
        const Bounds b = r->bounds().Transformed(toGround);
        // The first box replaces the zero corners; otherwise the footprint would stretch to the
        // ground's origin.
        if (!any) lo = b.min(), hi = b.max();
        lo = glm::min(lo, b.min());
        hi = glm::max(hi, b.max());
        any = true;
    }
    if (!any) return;
    const Vec2 half = Vec2(hi.x - lo.x, hi.z - lo.z) * 0.5f * size;
    const float height = std::max(hi.y - lo.y, 1e-6f);
    const float above = std::max(lo.y, 0.0f);
    // A model 2 high with fadeHeight 0.6 loses its shadow 1.2 above the ground; at 0.6 the fade is
    // 0.5. Parts below the ground count as touching.
    const float fade = 1 - above / std::max(fadeHeight * height, 1e-6f);
    if (half.x <= 1e-6f || half.y <= 1e-6f || fade <= 0) return;
    // On the ground under the middle, lifted a hair so the page does not cover it.
    const float lift = std::max(half.x, half.y) * 0.01f;
    const Vec3 centre((lo.x + hi.x) * 0.5f, lift, (lo.z + hi.z) * 0.5f);
    Mat4 local = glm::translate(Mat4(1), centre);
    local = glm::rotate(local, glm::radians(90.0f), Vec3(1, 0, 0));  // the quad faces up
    // Scaling applies before the turn, so the quad's y becomes the ground's z and takes half.y.
    local = glm::scale(local, Vec3(half.x * 2, half.y * 2, 1));
    matrix_ = g->localToWorldMatrix() * local;
    bounds_ = Primitives::SharedMesh(PrimitiveType::Quad)->bounds().Transformed(matrix_);
    if (Material* m = sharedMaterial(); m && m == own_.get()) {
        m->SetColor("_Color", Color(0, 0, 0, Mathf::Clamp01(opacity * fade)));
        m->SetFloat("_Softness", softness);
    }
    visible_ = true;
}

}  // namespace arbook
