#include "platform/render/MeshFilter.h"

namespace arbook {

Mesh* MeshFilter::mesh() {
    if (instance_ && sharedMesh.get() == instance_.get()) return instance_.get();
    if (sharedMesh)
        instance_ = Mesh::Copy(*sharedMesh, sharedMesh->name() + " Instance");
    else
        instance_ = std::make_unique<Mesh>();
    sharedMesh = instance_.get();
    return instance_.get();
}

}  // namespace arbook
