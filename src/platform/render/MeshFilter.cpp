#include "platform/render/MeshFilter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Primitives.h"

namespace arbook {

namespace {
// Content names a built-in mesh by its primitive name, or gives a mesh asset.
std::string PrimitiveName(const MeshFilter& f) {
    for (PrimitiveType type : kPrimitiveTypes)
        if (f.sharedMesh.get() == Primitives::SharedMesh(type)) return Primitives::SharedMesh(type)->name();
    return {};
}
void SetPrimitive(MeshFilter& f, const std::string& name) {
    for (PrimitiveType type : kPrimitiveTypes)
        if (Primitives::SharedMesh(type)->name() == name) f.sharedMesh = Primitives::SharedMesh(type);
}
// A mesh collider added without a mesh takes the filter's.
const bool meshColliderDefault = [] {
    MeshCollider::meshOfObject = [](const SceneObject& o) -> TriangleMesh* {
        auto* f = o.GetComponent<MeshFilter>();
        return f ? f->sharedMesh.get() : nullptr;
    };
    return true;
}();
}  // namespace

ARBOOK_REGISTER_COMPONENT(MeshFilter, [](auto& t) {
    t.Field("sharedMesh", &MeshFilter::sharedMesh);
    t.Property("primitive", &PrimitiveName, &SetPrimitive);
});

Mesh* MeshFilter::mesh() {
    if (instance_ && sharedMesh.get() == instance_.get()) return instance_.get();
    if (sharedMesh)
        instance_ = Mesh::Copy(*sharedMesh, sharedMesh->name() + " Instance");
    else
        instance_ = std::make_unique<Mesh>();
    sharedMesh = instance_.get();
    return instance_.get();
}

}  // namespace arbook
