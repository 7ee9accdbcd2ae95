#pragma once
// The engine's built-in shapes. CreatePrimitive makes a scene object with a MeshFilter holding
// the shared built-in mesh, a MeshRenderer with the default material, and the matching collider
// (mesh collider for quad and plane, box for cube, sphere for sphere).
//
//   Quad   1 × 1 in the XY plane, facing -Z (seen from a camera looking along +Z)
//   Plane  10 × 10 in the XZ plane, facing +Y, 10 × 10 cells
//   Cube   1 × 1 × 1
//   Sphere radius 0.5
//   InsideOutSphere  radius 0.5, seen from inside, with an equirectangular picture's layout: u
//          runs once around (0.5 straight ahead along +Z, growing to the right), v from the
//          bottom pole (0) to the top (1). No collider: a gaze ray from inside must pass.

#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace arbook {

enum class PrimitiveType { Sphere, Cube, Plane, Quad, InsideOutSphere };
inline constexpr PrimitiveType kPrimitiveTypes[] = {PrimitiveType::Sphere, PrimitiveType::Cube,
                                                    PrimitiveType::Plane, PrimitiveType::Quad,
                                                    PrimitiveType::InsideOutSphere};

class Primitives {
public:
    // In the active scene, or under `parent`.
    static SceneObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);
    // Shared by every primitive of the type; do not change it (copy it, or use MeshFilter::mesh()).
    static Mesh* SharedMesh(PrimitiveType type);
    static Material* DefaultMaterial();
};

}  // namespace arbook
