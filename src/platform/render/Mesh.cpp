/*
 * Holds a mesh's vertex data and triangle lists, checks new data before taking it, and uploads the
 * mesh when it is about to be drawn. Vertices go in first, since the other per-vertex arrays and
 * the triangle indices are measured against the current vertex count. The submeshes are
 * consecutive ranges of one shared index list, and the methods that resize them keep those ranges
 * end to end. Changes to the data raise the version, which PrepareForDraw compares with the
 * uploaded one.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace arbook {

Mesh::Mesh(std::string name) : TriangleMesh(std::move(name)) {}
Mesh::~Mesh() = default;

// The version and GPU slot are not copied, so the new mesh makes its own upload and shares nothing
// with the source.
std::unique_ptr<Mesh> Mesh::Copy(const Mesh& s, std::string name) {
    auto m = std::make_unique<Mesh>(name.empty() ? s.name() : std::move(name));
    m->vertices_ = s.vertices_;
    m->normals_ = s.normals_;
    m->tangents_ = s.tangents_;
    m->colors_ = s.colors_;
    m->uvs_ = s.uvs_;
    m->boneWeights_ = s.boneWeights_;
    m->bindposes_ = s.bindposes_;
    m->blendShapes_ = s.blendShapes_;
    m->indices_ = s.indices_;
    m->subMeshes_ = s.subMeshes_;
    m->bounds_ = s.bounds_;
    return m;
}

// An empty list always fits, so vertices can be set on a mesh that has no triangles yet.
bool Mesh::IndicesFit(const std::vector<int>& t, size_t vertexCount) const {
    return std::all_of(t.begin(), t.end(), [&](int i) { return i >= 0 && size_t(i) < vertexCount; });
}

// On rejection the old vertices stay. To replace a mesh with a smaller one, call Clear first: it
// drops the indices that would otherwise refer past the new end.
void Mesh::set_vertices(std::vector<Vec3> v) {
    if (!IndicesFit(indices_, v.size())) {
        Log::Error(
            "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by "
            "the triangles array.");
        return;
    }
    vertices_ = std::move(v);
    RecalculateBounds();
    Changed();
}

namespace {
// An empty array passes because it means the mesh lacks that attribute.
template <class T>
bool SizeFits(const std::vector<T>& data, size_t count, const char* what) {
    if (data.empty() || data.size() == count) return true;
    Log::Error(std::string("Mesh.") + what +
               " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.");
    return false;
}
}  // namespace

void Mesh::set_normals(std::vector<Vec3> n) {
    if (!SizeFits(n, vertices_.size(), "normals")) return;
    normals_ = std::move(n);
    Changed();
}

void Mesh::set_tangents(std::vector<Vec4> t) {
    if (!SizeFits(t, vertices_.size(), "tangents")) return;
    tangents_ = std::move(t);
    Changed();
}

void Mesh::set_colors(std::vector<Color> c) {
    if (!SizeFits(c, vertices_.size(), "colors")) return;
    colors_ = std::move(c);
    Changed();
}

void Mesh::set_boneWeights(std::vector<BoneWeight> w) {
    if (!SizeFits(w, vertices_.size(), "boneWeights")) return;
    boneWeights_ = std::move(w);
    Changed();
}

// Counted by joint and not by vertex, so there is no size to check against here.
void Mesh::set_bindposes(std::vector<Mat4> b) {
    bindposes_ = std::move(b);
    Changed();
}

// The frame weight is ignored, as a shape has a single frame. Position offsets are compared
// directly because, unlike normals and tangents, they may not be left out.
void Mesh::AddBlendShapeFrame(const std::string& name, float, std::vector<Vec3> dv, std::vector<Vec3> dn,
                              std::vector<Vec3> dt) {
    if (GetBlendShapeIndex(name) >= 0) {
        Log::Error("Mesh.AddBlendShapeFrame: the mesh already has a blend shape '" + name + "'");
        return;
    }
    if (dv.size() != vertices_.size() || !SizeFits(dn, vertices_.size(), "blend shape normals") ||
        !SizeFits(dt, vertices_.size(), "blend shape tangents")) {
        Log::Error("Mesh.AddBlendShapeFrame: blend shape '" + name + "' needs one offset a vertex");
        return;
    }
    blendShapes_.push_back({name, std::move(dv), std::move(dn), std::move(dt)});
    Changed();
}

std::string Mesh::GetBlendShapeName(int index) const {
    return index >= 0 && index < blendShapeCount() ? blendShapes_[size_t(index)].name : std::string();
}

int Mesh::GetBlendShapeIndex(std::string_view name) const {
    for (size_t i = 0; i < blendShapes_.size(); ++i)
        if (blendShapes_[i].name == name) return int(i);
    return -1;
}

void Mesh::ClearBlendShapes() {
    blendShapes_.clear();
    Changed();
}

// Returns a reference, so a channel out of range needs a lasting empty list to refer to.
const std::vector<Vec2>& Mesh::uv(int channel) const {
    static const std::vector<Vec2> none;
    return channel >= 0 && channel < UvChannels ? uvs_[channel] : none;
}

void Mesh::SetUVs(int channel, std::vector<Vec2> uvs) {
    if (channel < 0 || channel >= UvChannels) {
        Log::Error("Mesh.SetUVs: the channel must be between 0 and 3");
        return;
    }
    static const char* names[] = {"uv", "uv2", "uv3", "uv4"};
    if (!SizeFits(uvs, vertices_.size(), names[channel])) return;
    uvs_[channel] = std::move(uvs);
    Changed();
}

// Keeps at least one submesh. Dropping the last one cuts the index list at its start: with ranges
// (0, 6) and (6, 3), going down to one leaves 6 indices. New submeshes start empty at the end of
// the list.
void Mesh::set_subMeshCount(int count) {
    count = std::max(count, 1);
    while (int(subMeshes_.size()) > count) {
        indices_.resize(size_t(subMeshes_.back().indexStart));
        subMeshes_.pop_back();
    }
    while (int(subMeshes_.size()) < count) subMeshes_.push_back(SubMesh{int(indices_.size()), 0});
    Changed();
}

void Mesh::set_triangles(std::vector<int> t) {
    if (t.size() % 3 != 0 || !IndicesFit(t, vertices_.size())) {
        Log::Error("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return;
    }
    // The size has to be read before the next line moves the list away.
    subMeshes_.assign(1, SubMesh{0, int(t.size())});
    indices_ = std::move(t);
    RecalculateBounds();
    Changed();
}

void Mesh::SetTriangles(std::vector<int> t, int subMesh) {
    if (subMesh < 0 || subMesh >= subMeshCount()) {
        Log::Error("Failed setting triangles. Submesh index is out of bounds.");
        return;
    }
    if (t.size() % 3 != 0 || !IndicesFit(t, vertices_.size())) {
        Log::Error("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return;
    }
    SubMesh& sm = subMeshes_[size_t(subMesh)];
    // Later submeshes shift by this difference. With ranges (0, 6) and (6, 3), giving submesh 0
    // three indices makes it -3, and the second range then starts at 3. It must be taken before
    // indexCount is overwritten.
    const int delta = int(t.size()) - sm.indexCount;
    indices_.erase(indices_.begin() + sm.indexStart, indices_.begin() + sm.indexStart + sm.indexCount);
    indices_.insert(indices_.begin() + sm.indexStart, t.begin(), t.end());
    sm.indexCount = int(t.size());
    for (size_t i = size_t(subMesh) + 1; i < subMeshes_.size(); ++i) subMeshes_[i].indexStart += delta;
    RecalculateBounds();
    Changed();
}

std::vector<int> Mesh::GetTriangles(int subMesh) const {
    if (subMesh < 0 || subMesh >= subMeshCount()) return {};
    const SubMesh& sm = subMeshes_[size_t(subMesh)];
    return {indices_.begin() + sm.indexStart, indices_.begin() + sm.indexStart + sm.indexCount};
}

// Covers every vertex, whether or not a triangle uses it, and replaces bounds given through
// set_bounds.
void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from the first vertex and not from zero keeps the origin out of the box of a mesh
    // that lies away from it.
    Vec3 lo = vertices_[0], hi = vertices_[0];
    for (auto& v : vertices_) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> n(vertices_.size(), Vec3(0));
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const int a = indices_[i], b = indices_[i + 1], c = indices_[i + 2];
        // Left unnormalised on purpose: its length is twice the triangle's area, so larger faces
        // pull a shared vertex's normal further. A right triangle with legs 2 and 1 adds a vector
        // of length 2.
        const Vec3 face = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
        n[a] += face;
        n[b] += face;
        n[c] += face;
    }
    for (auto& v : n) v = Vectors::Normalized(v);
    normals_ = std::move(n);
    Changed();
}

void Mesh::Clear() {
    vertices_.clear();
    normals_.clear();
    tangents_.clear();
    colors_.clear();
    for (auto& u : uvs_) u.clear();
    boneWeights_.clear();
    bindposes_.clear();
    blendShapes_.clear();
    indices_.clear();
    // One empty submesh remains, as in a new mesh, so SetTriangles on submesh 0 still works.
    subMeshes_.assign(1, SubMesh{});
    bounds_ = Bounds();
    Changed();
}

void Mesh::PrepareForDraw() {
    if (gpu_.IsCurrent(version_)) return;
    // The existing handle is passed along with the data, and the slot then records the version, so
    // further draws return early until the next change.
    gpu_.Set(Graphics::device().UploadMesh(*this, gpu_.Existing()), version_);
}

// Gives up the GPU copy at once; the vertex and index lists stay until the object itself is
// deleted.
void Mesh::DestroyAsset() {
    gpu_.Release();
    MarkDestroyed();
}

}  // namespace arbook
