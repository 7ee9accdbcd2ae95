#pragma once

#include "platform/render/Renderer.h"

namespace arbook {

// Draws the mesh of the MeshFilter on its object (or the layout of its TextMesh).
class MeshRenderer final : public Renderer {
public:
    Mesh* drawMesh() const override;
};

}  // namespace arbook
