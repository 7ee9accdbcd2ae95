/*
 * Sums sizes over a model: three indices make a triangle, and vertices are counted as positions.
 */
#include "platform/content/import/ImportedModel.h"

namespace arbook {

size_t ImportedMesh::TriangleCount() const {
    size_t n = 0;
    for (auto& s : subMeshes) n += s.indices.size() / 3;
    return n;
}

size_t ImportedModel::VertexCount() const {
    size_t n = 0;
    for (auto& m : meshes) n += m.positions.size();
    return n;
}

}  // namespace arbook
