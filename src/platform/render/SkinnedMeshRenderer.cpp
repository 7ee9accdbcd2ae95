/*
 * Prepares a mesh for drawing by applying blend shapes on the CPU and working out joint matrices
 * for the device. PrepareForDraw runs the steps in order: Morph refreshes the morphed copy,
 * drawMesh picks that copy or the source, then the joints and the world box are made from it.
 * Morph and JointBoxes keep their results and redo them when the mesh or its version changes, and
 * Morph also when weights change. bounds() returns the box of the last preparation.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(SkinnedMeshRenderer, [](auto& t) {
    // Brings in the materials, shadow settings and sorting order registered for Renderer.
    t.template Base<Renderer>();
    t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
    t.Field("bones", &SkinnedMeshRenderer::bones);
    t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
    t.Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
    t.Method("SetBlendShapeWeight", &SkinnedMeshRenderer::SetBlendShapeWeight);
});

SkinnedMeshRenderer::~SkinnedMeshRenderer() = default;

int SkinnedMeshRenderer::blendShapeCount() const { return sharedMesh ? sharedMesh->blendShapeCount() : 0; }

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < int(blendShapeWeights.size()) ? blendShapeWeights[size_t(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // With no mesh the count is 0, so the weight is dropped. Otherwise the list grows as needed:
    // index 3 on an empty list makes four entries, the first three 0.
    if (index < 0 || index >= blendShapeCount()) return;
    if (int(blendShapeWeights.size()) <= index) blendShapeWeights.resize(size_t(index) + 1, 0.0f);
    blendShapeWeights[size_t(index)] = weight;
}

bool SkinnedMeshRenderer::skinned() const {
    const Mesh* m = sharedMesh.get();
    return m && !m->boneWeights().empty() && !m->bindposes().empty() && !bones.empty();
}

Mesh* SkinnedMeshRenderer::drawMesh() const {
    Mesh* source = sharedMesh.get();
    if (!source) return nullptr;
    // The copy counts only while it was made from the current mesh, so after sharedMesh is changed
    // the new mesh is returned even before the next Morph.
    return morphed_ && morphedSource_ == source ? morphed_.get() : source;
}

Mat4 SkinnedMeshRenderer::drawMatrix() const {
    // Joint matrices already lead to world space; the object's own matrix on top would move the
    // mesh twice.
    return skinned() ? Mat4(1) : transform()->localToWorldMatrix();
}

void SkinnedMeshRenderer::Morph(const Mesh& source) {
    const int shapes = source.blendShapeCount();
    std::vector<float> w(size_t(shapes), 0.0f);
    bool any = false;
    for (int i = 0; i < shapes; ++i) any |= (w[size_t(i)] = GetBlendShapeWeight(i)) != 0;
    // With all weights 0 the source itself is drawn and the copy is freed.
    if (!any) {
        morphed_.reset();
        morphedSource_ = nullptr;
        return;
    }
    if (morphed_ && morphedSource_ == &source && morphedFrom_ == source.version() && morphedWeights_ == w)
        return;
    // A change of weights alone keeps the copy and just rewrites its vertices and normals.
    if (!morphed_ || morphedSource_ != &source || morphedFrom_ != source.version()) {
        morphed_ = Mesh::Copy(source, source.name() + " (Morphed)");
        morphed_->ClearBlendShapes();
    }
    // Starts from the source, not from the last result, so that deltas do not pile up from one
    // morph to the next.
    std::vector<Vec3> v = source.vertices();
    std::vector<Vec3> n = source.normals();
    for (int s = 0; s < shapes; ++s) {
        // Weight 50 gives k = 0.5, so a delta of (0, 2, 0) lifts the vertex by 1. Weights are not
        // clamped: 150 goes past the shape and negative ones go the other way.
        const float k = w[size_t(s)] / 100.0f;
        if (k == 0) continue;
        const BlendShape& shape = source.blendShapes()[size_t(s)];
        for (size_t i = 0; i < v.size(); ++i) v[i] += shape.deltaVertices[i] * k;
        if (!shape.deltaNormals.empty() && n.size() == v.size())
            for (size_t i = 0; i < n.size(); ++i) n[i] += shape.deltaNormals[i] * k;
    }
    // Adding deltas changes the length of the normals.
    for (auto& x : n) x = Vectors::Normalized(x);
    morphed_->set_vertices(std::move(v));
    morphed_->set_normals(std::move(n));
    morphedSource_ = &source;
    morphedFrom_ = source.version();
    morphedWeights_ = std::move(w);
}

void SkinnedMeshRenderer::JointBoxes(const Mesh& mesh) {
    if (boxesOf_ == &mesh && boxesVersion_ == mesh.version()) return;
    const size_t joints = mesh.bindposes().size();
    // Inverted limits, so the first vertex a joint moves sets both corners.
    std::vector<Vec3> lo(joints, Vec3(std::numeric_limits<float>::max())),
        hi(joints, Vec3(-std::numeric_limits<float>::max()));
    jointUsed_.assign(joints, false);
    const auto& v = mesh.vertices();
    const auto& w = mesh.boneWeights();
    for (size_t i = 0; i < v.size() && i < w.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const int j = w[i].boneIndex[k];
            // Unused influences and indices without a bind pose must not widen a box.
            if (w[i].weight[k] <= 0 || j < 0 || size_t(j) >= joints) continue;
            lo[size_t(j)] = glm::min(lo[size_t(j)], v[i]);
            hi[size_t(j)] = glm::max(hi[size_t(j)], v[i]);
            jointUsed_[size_t(j)] = true;
        }
    jointBoxes_.assign(joints, Bounds());
    for (size_t j = 0; j < joints; ++j)
        if (jointUsed_[j]) jointBoxes_[j].SetMinMax(lo[j], hi[j]);
    boxesOf_ = &mesh;
    boxesVersion_ = mesh.version();
}

void SkinnedMeshRenderer::PrepareForDraw() {
    prepared_ = true;
    // Cleared up front so that jointMatrices() is empty whenever the mesh is not skinned.
    joints_.clear();
    const Mesh* source = sharedMesh.get();
    if (!source) return;
    // Must precede drawMesh, which would otherwise return the shape of the previous weights.
    Morph(*source);
    const Mesh& mesh = *drawMesh();
    if (!skinned()) {
        bounds_ = mesh.bounds().Transformed(transform()->localToWorldMatrix());
        return;
    }
    const auto& bind = source->bindposes();
    const Mat4 self = transform()->localToWorldMatrix();
    // One matrix for each bind pose, even when `bones` is shorter; surplus bones are ignored.
    joints_.resize(bind.size());
    for (size_t j = 0; j < bind.size(); ++j) {
        Transform* bone = j < bones.size() ? bones[j].get() : nullptr;
        // A joint whose bone is gone stays where the mesh was bound.
        joints_[j] = bone ? bone->localToWorldMatrix() * bind[j] : self;
    }
    JointBoxes(mesh);
    bool first = true;
    for (size_t j = 0; j < joints_.size(); ++j) {
        if (!jointUsed_[j]) continue;
        // The union of the moved joint boxes holds the skinned mesh without skinning it here: a
        // vertex whose weights sum to one lies between the places its joints would put it.
        const Bounds b = jointBoxes_[j].Transformed(joints_[j]);
        if (first)
            bounds_ = b;
        else {
            bounds_.Encapsulate(b.min());
            bounds_.Encapsulate(b.max());
        }
        first = false;
    }
    // No joint moves a vertex, so the box of the whole mesh is used.
    if (first) bounds_ = mesh.bounds().Transformed(self);
}

Bounds SkinnedMeshRenderer::bounds() const {
    // Asked before the first draw (by a component placing something by it): made now.
    if (!prepared_) const_cast<SkinnedMeshRenderer*>(this)->PrepareForDraw();
    return bounds_;
}

}  // namespace arbook
