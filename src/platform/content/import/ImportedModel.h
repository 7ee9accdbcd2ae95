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

// Metallic-roughness as glTF defines it; colours and factors linear, as the file has them.
// Texture indices are into ImportedModel::images, -1 for none.
struct ImportedMaterial {
    std::string name;
    Color baseColor{1, 1, 1, 1};
    int baseColorTexture = -1;
    float metallic = 1;
    float roughness = 1;
    int metallicRoughnessTexture = -1;  // blue: metalness, green: roughness
    int normalTexture = -1;
    float normalScale = 1;
    int occlusionTexture = -1;  // red
    float occlusionStrength = 1;
    int emissiveTexture = -1;
    Vec3 emissive{0};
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

// A morph target: offsets from the base mesh, one a vertex (normals empty when the file has none).
struct ImportedMorphTarget {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
};

struct ImportedMesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position
    std::vector<Vec2> uvs;      // one per position
    std::vector<Vec2> uvs1;     // empty, or one per position
    std::vector<Vec4> tangents;  // empty, or one per position (w: handedness)
    std::vector<Color> colors;   // empty, or one per position
    // Skinning: empty, or four joints (indices into the skin's joints) and weights a vertex.
    std::vector<glm::ivec4> joints;
    std::vector<Vec4> weights;
    std::vector<ImportedMorphTarget> targets;
    std::vector<float> weightsDefault;  // one per target
    std::vector<ImportedSubMesh> subMeshes;

    size_t TriangleCount() const;
};

struct ImportedNode {
    std::string name;
    Vec3 localPosition{0};
    Quaternion localRotation{1, 0, 0, 0};
    Vec3 localScale{1};
    int mesh = -1;              // index into ImportedModel::meshes
    int skin = -1;              // index into ImportedModel::skins
    std::vector<float> weights;  // the node's own morph weights, when it sets them
    std::vector<int> children;  // indices into ImportedModel::nodes
};

struct ImportedSkin {
    std::string name;
    std::vector<int> joints;                // nodes
    std::vector<Mat4> inverseBindMatrices;  // one a joint
};

enum class ImportedInterpolation { Step, Linear, CubicSpline };
enum class ImportedChannelPath { Translation, Rotation, Scale, Weights };

// One animated property of one node: key times (seconds, increasing) and values, `components`
// floats a key (three times that for cubic splines: in-tangent, value, out-tangent).
struct ImportedChannel {
    int node = -1;
    ImportedChannelPath path = ImportedChannelPath::Translation;
    ImportedInterpolation interpolation = ImportedInterpolation::Linear;
    std::vector<float> times;
    std::vector<float> values;
    int components = 3;
};

struct ImportedAnimation {
    std::string name;
    std::vector<ImportedChannel> channels;
};

struct ImportedModel {
    std::string source;         // the file it came from
    std::vector<ImportedNode> nodes;
    std::vector<int> roots;     // nodes of the model's scene, in order
    std::vector<ImportedMesh> meshes;
    std::vector<ImportedMaterial> materials;
    std::vector<ImportedImage> images;
    std::vector<ImportedSkin> skins;
    std::vector<ImportedAnimation> animations;
    // Problems that leave the model usable (weights that do not sum to one, a texture on a
    // coordinate set that is not drawn), each naming the file and the item.
    std::vector<std::string> warnings;

    size_t VertexCount() const;  // over all meshes
};

}  // namespace arbook
