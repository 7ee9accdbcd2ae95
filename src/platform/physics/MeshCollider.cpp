/*
 * Ray test against the triangles of a shared mesh, done in the object's local frame. The ray must
 * first cross the mesh's collision box; then the triangles are tried in turn and the nearest
 * front-face hit is kept. Only that winner's point and normal are worked out in world space. This
 * class leaves keepsBounds false, so physics queries reach it without a tree test, and the box
 * test is what spares them the triangle loop.
 */
#include "platform/physics/MeshCollider.h"

#include <cmath>
#include <limits>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(MeshCollider, [](auto& t) { t.template Base<Collider>(); });

void MeshCollider::Awake() {
    if (!sharedMesh && meshOfObject) sharedMesh = meshOfObject(*sceneObject());
}

Bounds MeshCollider::bounds() const {
    if (!sharedMesh) return Bounds(transform()->position(), Vec3(0));
    return sharedMesh->CollisionBounds().Transformed(transform()->localToWorldMatrix());
}

namespace {

bool RayHitsBox(const Vec3& o, const Vec3& d, const Bounds& b) {
    float tNear = -std::numeric_limits<float>::infinity(), tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        const float lo = b.center[i] - b.extents[i], hi = b.center[i] + b.extents[i];
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < lo || o[i] > hi) return false;
            continue;
        }
        float t1 = (lo - o[i]) / d[i], t2 = (hi - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
        // A negative tFar puts the box behind the ray. An origin inside the box passes, unlike in
        // BoxCollider, since triangles may still lie ahead.
        if (tNear > tFar || tFar < 0) return false;
    }
    return true;
}

}  // namespace

bool MeshCollider::IntersectRay(const Ray& ray, RaycastHit& hit) const {
    if (!sharedMesh) return false;
    const Mat4 toWorld = transform()->localToWorldMatrix();
    const Mat4 toLocal = transform()->worldToLocalMatrix();
    const Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1));
    // Left unnormalised, so t below is already the distance along the world ray.
    const Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0));
    if (!RayHitsBox(o, d, sharedMesh->CollisionBounds())) return false;
    // A mirroring scale turns the winding over.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0;

    auto verts = sharedMesh->CollisionVertices();
    auto tris = sharedMesh->CollisionTriangles();
    float best = std::numeric_limits<float>::infinity();
    int bestTri = -1;
    Vec3 bestBary{0}, bestNormal{0};
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const int i0 = tris[i], i1 = tris[i + 1], i2 = tris[i + 2];
        if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= verts.size() || size_t(i1) >= verts.size() ||
            size_t(i2) >= verts.size())
            continue;
        const Vec3 a = verts[i0], e1 = verts[i1] - a, e2 = verts[i2] - a;
        // Clockwise front faces in a left-handed frame: the face normal is cross(e1, e2).
        Vec3 n = glm::cross(e1, e2);
        if (mirrored) n = -n;
        if (glm::dot(n, d) >= 0) continue;  // back face or edge-on
        // Solves o + t*d = a + u*e1 + v*e2 by Cramer's rule, leaving as soon as u or v falls
        // outside the triangle.
        const Vec3 p = glm::cross(d, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-20f) continue;
        const float inv = 1.0f / det;
        const Vec3 s = o - a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0 || u > 1) continue;
        const Vec3 q = glm::cross(s, e1);
        const float v = glm::dot(d, q) * inv;
        if (v < 0 || u + v > 1) continue;
        const float t = glm::dot(e2, q) * inv;
        // Equal distances keep the earlier triangle.
        if (t < 0 || t >= best) continue;
        best = t;
        bestTri = int(i / 3);
        // Weights of i0, i1 and i2 in that order: u 0.25 and v 0.5 give (0.25, 0.25, 0.5).
        bestBary = Vec3(1 - u - v, u, v);
        bestNormal = n;
    }
    if (bestTri < 0) return false;
    const glm::mat3 normalMatrix = glm::transpose(glm::mat3(toLocal));
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = Vectors::Normalized(normalMatrix * bestNormal);
    hit.triangleIndex = bestTri;
    hit.barycentricCoordinate = bestBary;
    return true;
}

}  // namespace arbook
