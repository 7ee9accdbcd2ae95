/*
 * Connects mesh filters to content loading, to mesh colliders and to per-object mesh copies.
 * Content can set sharedMesh as an asset or through "primitive" by name; the name is checked as it
 * is read and then turned into a shared mesh pointer, so both ways end in the same field. mesh()
 * later points that field at a private copy.
 */
#include "platform/render/MeshFilter.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Primitives.h"

namespace arbook {

namespace {
// Content names a built-in mesh by its primitive name, or gives a mesh asset.
struct PrimitiveName {
    std::string name;
};
// Matches by pointer, so once mesh() has made a copy the result is an empty name, even if the copy
// came from a primitive.
PrimitiveName GetPrimitive(const MeshFilter& f) {
    for (PrimitiveType type : kPrimitiveTypes)
        if (f.sharedMesh.get() == Primitives::SharedMesh(type)) return {Primitives::SharedMesh(type)->name()};
    return {};
}
// A name that matches no primitive leaves sharedMesh as it was.
void SetPrimitive(MeshFilter& f, PrimitiveName p) {
    for (PrimitiveType type : kPrimitiveTypes)
        if (Primitives::SharedMesh(type)->name() == p.name) f.sharedMesh = Primitives::SharedMesh(type);
}
}  // namespace

template <>
struct FieldCodec<PrimitiveName> {
    // A name that is no primitive would leave the object without a mesh, drawing nothing.
    static void Read(const Json& j, PrimitiveName& out, ReadContext& ctx) {
        if (!j.is_string()) ctx.Fail(std::string("expected a primitive name, got ") + JsonKindName(j));
        std::string known;
        for (PrimitiveType type : kPrimitiveTypes) {
            const std::string& name = Primitives::SharedMesh(type)->name();
            if (name == j.get_ref<const std::string&>()) {
                out.name = name;
                return;
            }
            known += (known.empty() ? "" : ", ") + name;
        }
        ctx.Fail("unknown primitive '" + j.get<std::string>() + "' (" + known + ")");
    }
    static Json Write(const PrimitiveName& v, WriteContext&) { return v.name; }
};

namespace {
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
    t.Property("primitive", &GetPrimitive, &SetPrimitive);
});

Mesh* MeshFilter::mesh() {
    // If sharedMesh has been pointed elsewhere since the last call, a new copy is made and
    // replacing instance_ frees the old one, so pointers from earlier calls end there.
    if (instance_ && sharedMesh.get() == instance_.get()) return instance_.get();
    if (sharedMesh)
        instance_ = Mesh::Copy(*sharedMesh, sharedMesh->name() + " Instance");
    else
        instance_ = std::make_unique<Mesh>();
    sharedMesh = instance_.get();
    return instance_.get();
}

}  // namespace arbook
