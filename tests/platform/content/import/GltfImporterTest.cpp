#include "platform/content/import/GltfImporter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/content/import/ImportError.h"
#include "support/ScratchDir.h"

namespace arbook {
namespace {

using arbook::testing::ScratchDir;

const std::string kModels = "/usr/share/assimp/models/glTF2/";

std::string ErrorOf(const std::string& path) {
    try {
        GltfImporter::Load(path);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "";
}

struct ValidModel {
    const char* file;
    size_t nodes, roots, meshes, vertices, triangles, materials, images;
};

const ValidModel kValid[] = {
    {"BoxTextured-glTF/BoxTextured.gltf", 2, 1, 1, 24, 12, 1, 1},
    {"BoxTextured-glTF-Binary/BoxTextured.glb", 2, 1, 1, 24, 12, 1, 1},
    {"BoxTextured-glTF-Embedded/BoxTextured.gltf", 2, 1, 1, 24, 12, 1, 1},
    {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 82, 2, 29, 55843, 75730, 34, 0},
};

class GltfValid : public ::testing::TestWithParam<ValidModel> {};

TEST_P(GltfValid, LoadsEveryNodeVertexAndTriangle) {
    const auto& c = GetParam();
    ImportedModel m = GltfImporter::Load(kModels + c.file);
    EXPECT_EQ(m.nodes.size(), c.nodes);
    EXPECT_EQ(m.roots.size(), c.roots);
    EXPECT_EQ(m.meshes.size(), c.meshes);
    EXPECT_EQ(m.VertexCount(), c.vertices);
    size_t tris = 0;
    for (auto& mesh : m.meshes) {
        tris += mesh.TriangleCount();
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
        EXPECT_EQ(mesh.uvs.size(), mesh.positions.size());
        for (auto& s : mesh.subMeshes)
            for (uint32_t i : s.indices) ASSERT_LT(i, mesh.positions.size());
    }
    EXPECT_EQ(tris, c.triangles);
    EXPECT_EQ(m.materials.size(), c.materials);
    EXPECT_EQ(m.images.size(), c.images);
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, GltfValid, ::testing::ValuesIn(kValid), [](const auto& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.find('/'));
    for (auto& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(GltfImporter, TexturedBoxCarriesItsBaseColourTexture) {
    ImportedModel m = GltfImporter::Load(kModels + "BoxTextured-glTF/BoxTextured.gltf");
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.materials[0].name, "Texture");
    ASSERT_EQ(m.materials[0].baseColorTexture, 0);
    EXPECT_EQ(m.images[0].width, 211);
    EXPECT_EQ(m.images[0].height, 211);
    EXPECT_EQ(m.images[0].rgba.size(), 211u * 211u * 4u);
    EXPECT_EQ(m.meshes[0].subMeshes[0].material, 0);
    EXPECT_EQ(m.nodes[m.roots[0]].children, std::vector<int>{1});
    EXPECT_EQ(m.nodes[1].mesh, 0);
}

TEST(GltfImporter, ClockwiseWindingAgreesWithTheNormals) {
    // After the change of handedness, a front face winds clockwise: (b - a) x (c - a) points
    // along the authored normals.
    ImportedModel m = GltfImporter::Load(kModels + "BoxTextured-glTF-Binary/BoxTextured.glb");
    const auto& mesh = m.meshes[0];
    const auto& idx = mesh.subMeshes[0].indices;
    for (size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 a = mesh.positions[idx[t]], b = mesh.positions[idx[t + 1]], c = mesh.positions[idx[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mesh.normals[idx[t]]), 0.0f) << "triangle " << t / 3;
    }
}

// One triangle in a separate .bin: positions (0,0,0) (1,0,0) (0,1,0), texture coordinates
// (0.25, 0.1) (0.75, 0.1) (0.25, 0.6), no normals.
std::string WriteTriangle(const ScratchDir& dir, const std::string& nodeJson, const std::string& extra = "") {
    const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float uv[6] = {0.25f, 0.1f, 0.75f, 0.1f, 0.25f, 0.6f};
    const uint16_t idx[4] = {0, 1, 2, 0};
    std::string bin(reinterpret_cast<const char*>(pos), sizeof pos);
    bin.append(reinterpret_cast<const char*>(uv), sizeof uv);
    bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
    dir.Write("tri.bin", bin);
    return dir.Write("tri.gltf", R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [)" + nodeJson + R"(],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2}]}],
      "buffers": [{"uri": "tri.bin", "byteLength": 68}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 24},
                      {"buffer": 0, "byteOffset": 60, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"},
                    {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}])" +
                                     extra + "}");
}

TEST(GltfImporter, ConvertsToTheLeftHandedFrameAndUpwardTextureCoordinates) {
    ScratchDir dir;
    // Translated by (1, 2, 3) and turned 90 degrees about Y, which in glTF takes +Z to +X.
    ImportedModel m = GltfImporter::Load(
        WriteTriangle(dir, R"({"name": "tri", "mesh": 0, "translation": [1, 2, 3], "rotation": [0, 0.70710678, 0, 0.70710678]})"));
    const ImportedNode& n = m.nodes[0];
    EXPECT_EQ(n.name, "tri");
    EXPECT_EQ(n.localPosition, Vec3(-1, 2, 3));
    // The engine's +X is glTF's -X, so the same turn takes +Z to the engine's -X.
    const Vec3 f = n.localRotation * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, -1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    const auto& mesh = m.meshes[0];
    EXPECT_EQ(mesh.positions[1], Vec3(-1, 0, 0));
    EXPECT_NEAR(mesh.uvs[0].y, 0.9f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[2].y, 0.4f, 1e-6f);
    // Missing normals are made from the faces: the triangle faces glTF's +Z, which stays +Z.
    for (const Vec3& normal : mesh.normals) EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
}

struct BrokenModel {
    const char* label;
    const char* file;
    const char* problem;
};

const BrokenModel kBroken[] = {
    {"IndexOutOfRange", "IndexOutOfRange/IndexOutOfRange.gltf", "index 0 is 255, but there are only 24 vertices"},
    {"AllIndicesOutOfRange", "IndexOutOfRange/AllIndicesOutOfRange.gltf", "but there are only 24 vertices"},
    {"MissingBin", "MissingBin/BoxTextured.gltf", "refers to BoxTextured0.bin, which does not exist"},
    {"RecursiveNodes", "RecursiveNodes/RecursiveNodes.gltf", "the node hierarchy is recursive"},
    {"SceneWrongType", "SchemaFailures/sceneWrongType.gltf", "/scene must be a non-negative integer"},
    {"BoxWithInfinites", "BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "holds a value that is not finite"},
    {"BadArray", "wrongTypes/badArray.gltf", "/meshes/0/primitives must be an array of objects"},
    {"BadExtension", "wrongTypes/badExtension.gltf", "/extensions/KHR_texture_transform must be an object"},
    {"BadNumber", "wrongTypes/badNumber.gltf", "/materials/0/normalTexture/scale must be a number"},
    {"BadObject", "wrongTypes/badObject.gltf", "/materials/0/pbrMetallicRoughness must be an object"},
    {"BadString", "wrongTypes/badString.gltf", "/name must be a string"},
    {"BadUint", "wrongTypes/badUint.gltf", "must be a non-negative integer"},
    {"Draco", "draco/2CylinderEngine.gltf", "requires the unsupported extension KHR_draco_mesh_compression"},
};

class GltfBroken : public ::testing::TestWithParam<BrokenModel> {};

TEST_P(GltfBroken, FailsWithOneErrorNamingTheFileAndTheFault) {
    const std::string path = kModels + GetParam().file;
    const std::string error = ErrorOf(path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, GltfBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GltfImporter, TruncatedBinaryFailsInsteadOfReadingPastTheEnd) {
    ScratchDir dir;
    auto glb = ReadAll(kModels + "BoxTextured-glTF-Binary/BoxTextured.glb");
    ASSERT_GT(glb.size(), 1000u);
    for (size_t keep : {size_t{10}, size_t{200}, glb.size() - 100}) {
        const std::string path = dir.Write("cut.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + keep));
        const std::string error = ErrorOf(path);
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << keep << ": " << error;
    }
}

TEST(GltfImporter, ReferencesOutsideTheirTablesAreFaults) {
    ScratchDir dir;
    struct Case {
        std::string node, extra, problem;
    };
    const Case cases[] = {
        {R"({"mesh": 3})", "", "node 0 mesh refers to 3, but there are only 1"},
        {R"({"mesh": 0, "children": [5]})", "", "node 0 child refers to 5, but there are only 1"},
        {R"({"mesh": 0, "scale": [1, 1]})", "", "node 0 scale has 2 values, not 3"},
        {R"({"mesh": 0})", R"(, "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 2}}}])", ""},
    };
    for (const auto& c : cases) {
        const std::string path = WriteTriangle(dir, c.node, c.extra);
        const std::string error = ErrorOf(path);
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.node << c.extra << ": " << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

TEST(GltfImporter, CorruptEmbeddedImageNamesTheImage) {
    ScratchDir dir;
    const std::string path = WriteTriangle(dir, R"({"mesh": 0})", R"(, "images": [{"uri": "data:image/png;base64,iVBORw0KGgoAAAA"}],
      "textures": [{"source": 0}], "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}])");
    const std::string error = ErrorOf(path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find("image 0"), std::string::npos) << error;
}

}  // namespace
}  // namespace arbook
