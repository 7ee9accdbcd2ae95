#pragma once
// The engine's built-in shapes. CreatePrimitive makes a scene object with a MeshFilter holding
// the shared built-in mesh, a MeshRenderer with the default material, and the matching collider
// (mesh collider for quad and plane, box for cube, sphere for sphere).
//
//   Quad   1 × 1 in the XY plane, facing -Z (seen from a camera looking along +Z)
//   Plane  10 × 10 in the XZ plane, facing +Y, 10 × 10 cells
//   Cube   1 × 1 × 1
//   Sphere radius 0.5

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace arbook {

enum class PrimitiveType { Sphere, Cube, Plane, Quad };

class Primitives {
public:
    // In the active scene, or under `parent`.
    static SceneObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);
    // Shared by every primitive of the type; do not change it (copy it, or use MeshFilter::mesh()).
    static Mesh* SharedMesh(PrimitiveType type);
    static Material* DefaultMaterial();
};

}  // namespace arbook
