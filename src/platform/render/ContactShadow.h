#pragma once
// A soft dark patch on the ground under the renderers of this object and its children, as a
// model standing on a printed page casts under room light: as wide as what stands above it,
// darkest where it touches, fading as it rises off the ground (a model growing out of the page
// or hopping). The ground is the XZ plane of `ground`, or of the topmost object above this one
// (the tracked page) when none is set. Drawn with its own material unless content gives one.

#include <memory>

#include "platform/core/Transform.h"
#include "platform/render/Renderer.h"

namespace arbook {

class ContactShadow final : public Renderer {
public:
    Ref<Transform> ground;
    float opacity = 0.5f;
    float size = 1.25f;       // of the footprint of what stands above
    float softness = 1.5f;    // the edge's falloff; larger is tighter
    float fadeHeight = 0.6f;  // heights above the ground, in model heights, where it is gone

    ~ContactShadow() override;

    void Awake() override;
    Mesh* drawMesh() const override;
    void PrepareForDraw() override;
    Mat4 drawMatrix() const override { return matrix_; }
    Bounds bounds() const override { return bounds_; }

private:
    std::unique_ptr<Material> own_;
    Mat4 matrix_{1};
    Bounds bounds_;
    bool visible_ = false;
};

}  // namespace arbook
