#pragma once
// The triangles a mesh collider tests against. The render module's Mesh is one; physics sees
// only this much of it.

#include <cstdint>
#include <span>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/Bounds.h"

namespace arbook {

class TriangleMesh : public Object {
public:
    using Object::Object;
    virtual std::span<const Vec3> CollisionVertices() const = 0;
    // Three indices a triangle, every submesh; front faces wind clockwise seen from outside.
    virtual std::span<const int> CollisionTriangles() const = 0;
    virtual Bounds CollisionBounds() const = 0;
};

}  // namespace arbook
