#pragma once
// A model as it comes out of a file, before it becomes scene objects: plain records in the
// engine's conventions (left-handed, Y up, +Z forward; clockwise front faces; texture coordinate
// (0, 0) at the bottom-left of the image).

#include <string>
#include <vector>

#include "platform/content/import/ImportedImage.h"
#include "platform/core/Math.h"

namespace arbook {

enum class ImportedAlphaMode { Opaque, Mask, Blend };

struct ImportedMaterial {
    std::string name;
    Color baseColor{1, 1, 1, 1};
    int baseColorTexture = -1;  // index into ImportedModel::images
    ImportedAlphaMode alphaMode = ImportedAlphaMode::Opaque;
    float alphaCutoff = 0.5f;
    bool doubleSided = false;
    bool unlit = false;
};

// Triangles of one mesh drawn with one material.
struct ImportedSubMesh {
    std::vector<uint32_t> indices;
    int material = -1;  // index into ImportedModel::materials; -1 for the default material
};

struct ImportedMesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position
    std::vector<Vec2> uvs;      // one per position
    std::vector<ImportedSubMesh> subMeshes;

    size_t TriangleCount() const;
};

struct ImportedNode {
    std::string name;
    Vec3 localPosition{0};
    Quaternion localRotation{1, 0, 0, 0};
    Vec3 localScale{1};
    int mesh = -1;              // index into ImportedModel::meshes
    std::vector<int> children;  // indices into ImportedModel::nodes
};

struct ImportedModel {
    std::string source;         // the file it came from
    std::vector<ImportedNode> nodes;
    std::vector<int> roots;     // nodes of the model's scene, in order
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedImage> images;

    size_t VertexCount() const;  // over all meshes
};

}  // namespace arbook
