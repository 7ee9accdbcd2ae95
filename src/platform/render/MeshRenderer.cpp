/*
 * Chooses the mesh to draw at each call: a MeshFilter on the object wins even when its mesh is
 * null, and a TextMesh counts only without one.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/TextMesh.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MeshRenderer, [](auto& t) { t.template Base<Renderer>(); });

Mesh* MeshRenderer::drawMesh() const {
    if (auto* f = GetComponent<MeshFilter>()) return f->sharedMesh.get();
    if (auto* t = GetComponent<TextMesh>()) return t->layoutMesh();
    return nullptr;
}

}  // namespace arbook
