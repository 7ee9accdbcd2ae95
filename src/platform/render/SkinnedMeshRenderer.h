#pragma once
// Draws a mesh that bends with a skeleton and morphs between blend shapes. Each joint of the
// mesh follows one of `bones`; the joints' matrices are made every view from where the bones are
// then, and the device skins on the GPU. Blend-shape weights (0..100) morph the mesh on the CPU
// when they change. Without bones it is drawn where its own object is, morphed.

#include <memory>
#include <vector>

#include "platform/core/Transform.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/timeline/BlendShapeTarget.h"

namespace arbook {

class SkinnedMeshRenderer final : public Renderer, public BlendShapeTarget {
public:
    AssetRef<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;  // one a bind pose of the mesh
    Ref<Transform> rootBone;
    // Weights as content sets them, by shape index; missing ones are 0.
    std::vector<float> blendShapeWeights;

    ~SkinnedMeshRenderer() override;

    int blendShapeCount() const override;
    float GetBlendShapeWeight(int index) const override;
    void SetBlendShapeWeight(int index, float weight) override;

    Mesh* drawMesh() const override;
    void PrepareForDraw() override;
    Mat4 drawMatrix() const override;
    std::span<const Mat4> jointMatrices() const override { return joints_; }
    Bounds bounds() const override;
    // Whether the mesh is bent by bones (it has bone weights, bind poses and bones for them).
    bool skinned() const;

private:
    void Morph(const Mesh& source);
    // Per joint, the bind-space box of the vertices it moves.
    void JointBoxes(const Mesh& mesh);

    std::unique_ptr<Mesh> morphed_;
    std::vector<float> morphedWeights_;
    uint64_t morphedFrom_ = 0;
    const Mesh* morphedSource_ = nullptr;
    std::vector<Mat4> joints_;
    std::vector<Bounds> jointBoxes_;
    std::vector<bool> jointUsed_;
    const Mesh* boxesOf_ = nullptr;
    uint64_t boxesVersion_ = 0;
    Bounds bounds_;
    bool prepared_ = false;
};

}  // namespace arbook
