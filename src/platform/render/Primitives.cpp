#include "platform/render/Primitives.h"

#include <iterator>
#include <memory>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace arbook {

namespace {

struct Builder {
    std::vector<Vec3> v, n;
    std::vector<Vec2> uv;
    std::vector<int> t;
    int Add(Vec3 p, Vec3 normal, Vec2 coord) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(coord);
        return int(v.size()) - 1;
    }
    // Quad a(0,0) b(1,0) c(0,1) d(1,1) in uv order; front is cross(c - a, b - a).
    void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, d, b, d, a, c}); }
    std::unique_ptr<Mesh> Build(const char* name) {
        auto m = std::make_unique<Mesh>(name);
        m->set_vertices(std::move(v));
        m->set_normals(std::move(n));
        m->set_uv(std::move(uv));
        m->set_triangles(std::move(t));
        return m;
    }
};

std::unique_ptr<Mesh> MakeQuad() {
    Builder b;
    const Vec3 n(0, 0, -1);
    int a = b.Add({-0.5f, -0.5f, 0}, n, {0, 0}), c1 = b.Add({0.5f, -0.5f, 0}, n, {1, 0});
    int c2 = b.Add({-0.5f, 0.5f, 0}, n, {0, 1}), d = b.Add({0.5f, 0.5f, 0}, n, {1, 1});
    b.Quad(a, c1, c2, d);
    return b.Build("Quad");
}

std::unique_ptr<Mesh> MakePlane() {
    Builder b;
    constexpr int cells = 10;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            b.Add({5.0f - x, 0, 5.0f - z}, {0, 1, 0}, {float(x) / cells, float(z) / cells});
    // Vertices run from +x to -x, so u grows along -x; each cell's front faces +Y.
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const int i = z * (cells + 1) + x;
            b.Quad(i + 1, i, i + cells + 2, i + cells + 1);
        }
    auto m = b.Build("Plane");
    return m;
}

std::unique_ptr<Mesh> MakeCube() {
    Builder b;
    const Vec3 normals[6] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const Vec3& n : normals) {
        const Vec3 v = std::abs(n.y) > 0.5f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        const Vec3 u = glm::cross(n, v);  // so that cross(v, u) = n: the quad's front faces out
        const Vec3 c = n * 0.5f;
        int p0 = b.Add(c - u * 0.5f - v * 0.5f, n, {0, 0}), p1 = b.Add(c + u * 0.5f - v * 0.5f, n, {1, 0});
        int p2 = b.Add(c - u * 0.5f + v * 0.5f, n, {0, 1}), p3 = b.Add(c + u * 0.5f + v * 0.5f, n, {1, 1});
        b.Quad(p0, p1, p2, p3);
    }
    return b.Build("Cube");
}

std::unique_ptr<Mesh> MakeSphere() {
    Builder b;
    constexpr int slices = 24, stacks = 16;
    constexpr float r = 0.5f;
    for (int i = 0; i <= stacks; ++i) {
        const float theta = Mathf::PI * float(i) / stacks;
        for (int j = 0; j <= slices; ++j) {
            const float phi = 2 * Mathf::PI * float(j) / slices;
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Add(n * r, n, {float(j) / slices, 1.0f - float(i) / stacks});
        }
    }
    auto tri = [&](int a, int c, int d) {
        const Vec3 face = glm::cross(b.v[c] - b.v[a], b.v[d] - b.v[a]);
        if (glm::dot(face, face) < 1e-12f) return;  // collapsed at a pole
        if (glm::dot(face, b.v[a] + b.v[c] + b.v[d]) < 0) std::swap(c, d);
        b.t.insert(b.t.end(), {a, c, d});
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, c = a + 1, d = a + slices + 1, e = d + 1;
            tri(a, c, d);
            tri(c, e, d);
        }
    return b.Build("Sphere");
}

// Seen from inside, every slice is ~2.8° wide and every stack ~2.8° high: at 1280×720 and a 60°
// view that is about 60 pixels, where a chord's straight edge departs from the true circle by
// well under a pixel, so the picture keeps its straight lines and its scale.
constexpr int kInsideSlices = 128, kInsideStacks = 64;

std::unique_ptr<Mesh> MakeInsideOutSphere() {
    Builder b;
    constexpr float r = 0.5f;
    auto direction = [](float u, float v) {
        const float yaw = (u - 0.5f) * 2 * Mathf::PI, lat = (v - 0.5f) * Mathf::PI;
        return Vec3(std::sin(yaw) * std::cos(lat), std::sin(lat), std::cos(yaw) * std::cos(lat));
    };
    auto add = [&](float u, float v) {
        const Vec3 d = direction(u, v);
        return b.Add(d * r, -d, {u, v});
    };
    auto tri = [&](int a, int c, int d) {
        const Vec3 face = glm::cross(b.v[c] - b.v[a], b.v[d] - b.v[a]);
        if (glm::dot(face, b.v[a] + b.v[c] + b.v[d]) > 0) std::swap(c, d);  // front towards the centre
        b.t.insert(b.t.end(), {a, c, d});
    };
    // Rings between the poles; the seam's column is doubled (u = 0 and u = 1) so that no triangle
    // interpolates across it from one edge of the picture to the other.
    constexpr int ring = kInsideSlices + 1;
    const int first = int(b.v.size());
    for (int i = 1; i < kInsideStacks; ++i)
        for (int j = 0; j <= kInsideSlices; ++j) add(float(j) / kInsideSlices, float(i) / kInsideStacks);
    for (int i = 0; i + 2 < kInsideStacks; ++i)
        for (int j = 0; j < kInsideSlices; ++j) {
            const int a = first + i * ring + j, c = a + 1, d = a + ring, e = d + 1;
            tri(a, c, d);
            tri(c, e, d);
        }
    // Each pole triangle has a pole vertex of its own at the middle of its slice's u: one shared
    // pole vertex would give every triangle but one a skewed u and twist the picture into a
    // visible pinch there.
    for (int j = 0; j < kInsideSlices; ++j) {
        const float u = (j + 0.5f) / kInsideSlices;
        const int low = first + j, high = first + (kInsideStacks - 2) * ring + j;
        tri(add(u, 0), low, low + 1);
        tri(add(u, 1), high, high + 1);
    }
    return b.Build("InsideOutSphere");
}

}  // namespace

Mesh* Primitives::SharedMesh(PrimitiveType type) {
    static std::unique_ptr<Mesh> meshes[std::size(kPrimitiveTypes)];
    auto& m = meshes[int(type)];
    if (!m) {
        switch (type) {
            case PrimitiveType::Sphere:
                m = MakeSphere();
                break;
            case PrimitiveType::Cube:
                m = MakeCube();
                break;
            case PrimitiveType::Plane:
                m = MakePlane();
                break;
            case PrimitiveType::Quad:
                m = MakeQuad();
                break;
            case PrimitiveType::InsideOutSphere:
                m = MakeInsideOutSphere();
                break;
        }
    }
    return m.get();
}

Material* Primitives::DefaultMaterial() {
    static auto m = std::make_unique<Material>("Standard", "Default-Material");
    return m.get();
}

SceneObject* Primitives::CreatePrimitive(PrimitiveType type, Transform* parent) {
    Mesh* mesh = SharedMesh(type);
    SceneObject* o = SceneObject::Create(mesh->name(), parent);
    o->AddComponent<MeshFilter>()->sharedMesh = mesh;
    o->AddComponent<MeshRenderer>()->set_sharedMaterial(DefaultMaterial());
    switch (type) {
        case PrimitiveType::Sphere:
            o->AddComponent<SphereCollider>();
            break;
        case PrimitiveType::Cube:
            o->AddComponent<BoxCollider>();
            break;
        case PrimitiveType::Plane:
        case PrimitiveType::Quad:
            o->AddComponent<MeshCollider>()->sharedMesh = mesh;
            break;
        case PrimitiveType::InsideOutSphere:
            break;
    }
    return o;
}

}  // namespace arbook
