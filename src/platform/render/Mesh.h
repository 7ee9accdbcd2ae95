#pragma once
// Vertex data, four texture-coordinate channels and triangle lists (one per submesh). Every
// change bumps the version, and the renderer re-uploads a changed mesh before its next draw.

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/TriangleMesh.h"
#include "platform/render/Graphics.h"

namespace arbook {

// Up to four joints a vertex follows, with their weights (summing to one).
struct BoneWeight {
    glm::ivec4 boneIndex{0};
    Vec4 weight{0};
    bool operator==(const BoneWeight&) const = default;
};

// A morph target: offsets of every vertex at full weight (100, as the original engine counts).
struct BlendShape {
    std::string name;
    std::vector<Vec3> deltaVertices;
    std::vector<Vec3> deltaNormals;   // empty or one a vertex
    std::vector<Vec3> deltaTangents;  // empty or one a vertex
};

class Mesh final : public TriangleMesh {
public:
    static constexpr int UvChannels = 4;

    explicit Mesh(std::string name = {});
    ~Mesh() override;
    // A separate mesh with the same data.
    static std::unique_ptr<Mesh> Copy(const Mesh& source, std::string name = {});

    int vertexCount() const { return int(vertices_.size()); }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    // Rejected (with an error) when the triangles refer past the new vertex count.
    void set_vertices(std::vector<Vec3> v);
    const std::vector<Vec3>& normals() const { return normals_; }
    void set_normals(std::vector<Vec3> n);
    const std::vector<Vec4>& tangents() const { return tangents_; }
    void set_tangents(std::vector<Vec4> t);
    const std::vector<Color>& colors() const { return colors_; }
    void set_colors(std::vector<Color> c);

    // Channel 0..3; each must be empty or hold one coordinate a vertex.
    const std::vector<Vec2>& uv(int channel = 0) const;
    void SetUVs(int channel, std::vector<Vec2> uvs);
    void set_uv(std::vector<Vec2> uvs) { SetUVs(0, std::move(uvs)); }
    void set_uv2(std::vector<Vec2> uvs) { SetUVs(1, std::move(uvs)); }
    void set_uv3(std::vector<Vec2> uvs) { SetUVs(2, std::move(uvs)); }
    void set_uv4(std::vector<Vec2> uvs) { SetUVs(3, std::move(uvs)); }

    // Skinning: one weight a vertex (or none), and the bind pose of each joint (the inverse of
    // the joint's matrix when the mesh was bound to it, relative to the mesh).
    const std::vector<BoneWeight>& boneWeights() const { return boneWeights_; }
    void set_boneWeights(std::vector<BoneWeight> w);
    const std::vector<Mat4>& bindposes() const { return bindposes_; }
    void set_bindposes(std::vector<Mat4> b);

    int blendShapeCount() const { return int(blendShapes_.size()); }
    const std::vector<BlendShape>& blendShapes() const { return blendShapes_; }
    // Adds a shape (one frame at full weight); offsets must hold one value a vertex, normals and
    // tangents may be empty. Rejected (with an error) otherwise.
    void AddBlendShapeFrame(const std::string& name, float frameWeight, std::vector<Vec3> deltaVertices,
                            std::vector<Vec3> deltaNormals = {}, std::vector<Vec3> deltaTangents = {});
    std::string GetBlendShapeName(int index) const;
    // -1 when no shape has the name.
    int GetBlendShapeIndex(std::string_view name) const;
    void ClearBlendShapes();

    int subMeshCount() const { return int(subMeshes_.size()); }
    void set_subMeshCount(int count);
    // Every submesh's triangles, in submesh order.
    const std::vector<int>& triangles() const { return indices_; }
    // Makes a single submesh of `t`. Rejected (with an error) for indices out of range or a
    // count that is not a multiple of three.
    void set_triangles(std::vector<int> t);
    void SetTriangles(std::vector<int> t, int subMesh);
    std::vector<int> GetTriangles(int subMesh) const;
    struct SubMesh {
        int indexStart = 0;
        int indexCount = 0;
    };
    const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }

    // Kept up to date as vertices change.
    const Bounds& bounds() const { return bounds_; }
    void set_bounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    void RecalculateNormals();
    void Clear();

    uint64_t version() const { return version_; }
    GpuHandle gpuHandle() const { return gpu_.handle(); }
    void PrepareForDraw();
    void DestroyAsset() override;

    std::span<const Vec3> CollisionVertices() const override { return vertices_; }
    std::span<const int> CollisionTriangles() const override { return indices_; }
    Bounds CollisionBounds() const override { return bounds_; }

private:
    bool IndicesFit(const std::vector<int>& t, size_t vertexCount) const;
    void Changed() { ++version_; }

    std::vector<Vec3> vertices_;
    std::vector<Vec3> normals_;
    std::vector<Vec4> tangents_;
    std::vector<Color> colors_;
    std::array<std::vector<Vec2>, UvChannels> uvs_;
    std::vector<BoneWeight> boneWeights_;
    std::vector<Mat4> bindposes_;
    std::vector<BlendShape> blendShapes_;
    std::vector<int> indices_;
    std::vector<SubMesh> subMeshes_{SubMesh{}};
    Bounds bounds_;
    uint64_t version_ = 1;
    GpuSlot gpu_;
};

}  // namespace arbook
