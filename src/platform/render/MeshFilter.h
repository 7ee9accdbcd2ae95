#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Mesh.h"

namespace arbook {

// The mesh a renderer on the same object draws. mesh() gives this object its own copy on first
// access, so changing it affects no other object; the copy lives as long as this filter.
class MeshFilter final : public Component {
public:
    AssetRef<Mesh> sharedMesh;

    Mesh* mesh();
    void set_mesh(Mesh* m) { sharedMesh = m; }
    // The copy mesh() made, if any.
    Mesh* instance() const { return instance_.get(); }

private:
    std::unique_ptr<Mesh> instance_;
};

}  // namespace arbook
