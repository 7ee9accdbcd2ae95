/*
 * Loads glTF and GLB models through GltfImporter::Load and checks the result: counts, converted
 * coordinates, skins, clips, materials, warnings and error text. Sample models come from an
 * installed Assimp folder, while WriteTriangle and SkinnedTriangle write small models of their own
 * into a ScratchDir, so that a test can alter one part and keep the rest sound. Failure tests go
 * through ErrorOf, which turns an ImportError into its text; that text must start with the path
 * given to Load, followed by a colon and a space. The tests share no state beyond the read-only
 * tables, and each ScratchDir lives as long as its test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/content/import/GltfImporter.h"
#include "platform/content/import/ImportError.h"
#include "support/ScratchDir.h"

namespace arbook {
namespace {

using arbook::testing::ScratchDir;

// The sample models must be installed here, and the closing slash matters because file names are
// joined straight onto it.
const std::string kModels = "/usr/share/assimp/models/glTF2/";

// Gives the ImportError's text, or an empty string when the load succeeds; the model itself is
// dropped. Other exception types are not caught, so they fail the test rather than pass for a
// proper refusal.
std::string ErrorOf(const std::string& path) {
    try {
        GltfImporter::Load(path);
    } catch (const ImportError& e) {
        return e.what();
    }
    return "";
}

// One row of expected totals. The rows of kValid are filled by position, so a field added or moved
// here shifts the meaning of every number after it.
struct ValidModel {
    const char* file;
    size_t nodes, roots, meshes, vertices, triangles, materials, images;
    size_t skins, joints, clips, targets;
};

// The columns follow ValidModel's order. For example, simple_skin reads as 3 nodes, 1 root, 1
// mesh, 10 vertices, 8 triangles, no materials or images, then 1 skin, 2 joints, 1 clip and no
// morph targets. The three BoxTextured rows expect the same numbers from a separate, a binary and
// an embedded file.
const ValidModel kValid[] = {
    {"BoxTextured-glTF/BoxTextured.gltf", 2, 1, 1, 24, 12, 1, 1, 0, 0, 0, 0},
    {"BoxTextured-glTF-Binary/BoxTextured.glb", 2, 1, 1, 24, 12, 1, 1, 0, 0, 0, 0},
    {"BoxTextured-glTF-Embedded/BoxTextured.gltf", 2, 1, 1, 24, 12, 1, 1, 0, 0, 0, 0},
    {"2CylinderEngine-glTF-Binary/2CylinderEngine.glb", 82, 2, 29, 55843, 75730, 34, 0, 0, 0, 0, 0},
    {"simple_skin/simple_skin.gltf", 3, 1, 1, 10, 8, 0, 0, 1, 2, 1, 0},
    {"glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", 1, 1, 1, 24, 12, 1, 0, 0, 0, 1, 2},
    {"ClearCoat-glTF/ClearCoatTest.gltf", 33, 15, 27, 20106, 37116, 19, 6, 0, 0, 0, 0},
    {"textureTransform/TextureTransformTest.gltf", 12, 6, 9, 36, 18, 9, 5, 0, 0, 0, 0},
};

class GltfValid : public ::testing::TestWithParam<ValidModel> {};

TEST_P(GltfValid, LoadsEveryNodeVertexAndTriangle) {
    const auto& c = GetParam();
    // An ImportError thrown here is not caught, so a sample that no longer loads fails with the
    // importer's own message.
    ImportedModel m = GltfImporter::Load(kModels + c.file);
    EXPECT_EQ(m.nodes.size(), c.nodes);
    EXPECT_EQ(m.roots.size(), c.roots);
    EXPECT_EQ(m.meshes.size(), c.meshes);
    EXPECT_EQ(m.VertexCount(), c.vertices);
    size_t tris = 0;
    for (auto& mesh : m.meshes) {
        tris += mesh.TriangleCount();
        // Normals and texture coordinates must run parallel to the positions, because one index
        // addresses all three.
        EXPECT_EQ(mesh.normals.size(), mesh.positions.size());
        EXPECT_EQ(mesh.uvs.size(), mesh.positions.size());
        // ASSERT stops at the first index that is out of range, where EXPECT could print a failure
        // for thousands of them.
        for (auto& s : mesh.subMeshes)
            for (uint32_t i : s.indices) ASSERT_LT(i, mesh.positions.size());
    }
    EXPECT_EQ(tris, c.triangles);
    EXPECT_EQ(m.materials.size(), c.materials);
    EXPECT_EQ(m.images.size(), c.images);
    EXPECT_EQ(m.skins.size(), c.skins);
    // Joints are summed over all skins and morph targets over all meshes, so the table needs only
    // one total per file.
    size_t joints = 0, targets = 0;
    for (auto& s : m.skins) joints += s.joints.size();
    for (auto& mesh : m.meshes) targets += mesh.targets.size();
    EXPECT_EQ(joints, c.joints);
    EXPECT_EQ(m.animations.size(), c.clips);
    EXPECT_EQ(targets, c.targets);
}

// The test name is the folder before the first slash, with other characters made into underscores:
// "BoxTextured-glTF/BoxTextured.gltf" gives BoxTextured_glTF. GoogleTest needs these names to be
// unique, so two rows from the same top folder would clash.
INSTANTIATE_TEST_SUITE_P(AssimpTestModels, GltfValid, ::testing::ValuesIn(kValid), [](const auto& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.find('/'));
    // The cast is needed because isalnum is undefined for negative values, which a plain char may
    // hold.
    for (auto& ch : n) if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

TEST(GltfImporter, TexturedBoxCarriesItsBaseColourTexture) {
    ImportedModel m = GltfImporter::Load(kModels + "BoxTextured-glTF/BoxTextured.gltf");
    // ASSERT, because the lines below index into materials and would read past the end of an empty
    // vector.
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.materials[0].name, "Texture");
    ASSERT_EQ(m.materials[0].baseColorTexture, 0);
    EXPECT_EQ(m.images[0].width, 211);
    EXPECT_EQ(m.images[0].height, 211);
    // Pixels are held as four bytes each, whatever channels the source image has: 211 x 211 x 4 =
    // 178084.
    EXPECT_EQ(m.images[0].rgba.size(), 211u * 211u * 4u);
    EXPECT_EQ(m.meshes[0].subMeshes[0].material, 0);
    // Links between nodes, meshes and materials are indices into the model's own vectors: the one
    // root has node 1 as its only child, and node 1 carries mesh 0.
    EXPECT_EQ(m.nodes[m.roots[0]].children, std::vector<int>{1});
    EXPECT_EQ(m.nodes[1].mesh, 0);
}

TEST(GltfImporter, ClockwiseWindingAgreesWithTheNormals) {
    // After the change of handedness, a front face winds clockwise: (b - a) x (c - a) points
    // along the authored normals.
    ImportedModel m = GltfImporter::Load(kModels + "BoxTextured-glTF-Binary/BoxTextured.glb");
    const auto& mesh = m.meshes[0];
    const auto& idx = mesh.subMeshes[0].indices;
    // Indices are taken three at a time. The box has flat faces, so the normal at a triangle's
    // first corner serves for the whole triangle, and only the sign of the dot product matters.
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
    // Three indices are used; the fourth pads 6 bytes to 8, so that the buffer ends on a multiple
    // of four.
    const uint16_t idx[4] = {0, 1, 2, 0};
    std::string bin(reinterpret_cast<const char*>(pos), sizeof pos);
    bin.append(reinterpret_cast<const char*>(uv), sizeof uv);
    bin.append(reinterpret_cast<const char*>(idx), sizeof idx);
    // The JSON names this file by a relative address, so it must lie in the same folder as
    // tri.gltf.
    dir.Write("tri.bin", bin);
    // The views follow the order of the appends: 36 bytes of positions at 0, 24 of texture
    // coordinates at 36 and 6 of indices at 60, in a buffer of 36 + 24 + 8 = 68. `nodeJson` is a
    // whole node object. `extra` lands after the last member of the top-level object, so it must
    // begin with a comma. Both file names are fixed, so a second call in the same folder replaces
    // the first model.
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
    // Exact comparison is fair here, since the conversion only changes the sign of x. The turned
    // vector below needs a tolerance because its quaternion is rounded.
    EXPECT_EQ(n.localPosition, Vec3(-1, 2, 3));
    // The engine's +X is glTF's -X, so the same turn takes +Z to the engine's -X.
    const Vec3 f = n.localRotation * Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, -1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    // Mirroring x alone would leave the triangle facing backwards: (-1,0,0) x (0,1,0) is (0,0,-1).
    // The normal expected at the end, +Z, therefore has to come from the authored side of the face
    // or from a reversed winding.
    const auto& mesh = m.meshes[0];
    EXPECT_EQ(mesh.positions[1], Vec3(-1, 0, 0));
    // The vertical coordinate is flipped to one minus the file's value: 0.1 becomes 0.9 here, and
    // 0.6 becomes 0.4 for the third vertex.
    EXPECT_NEAR(mesh.uvs[0].y, 0.9f, 1e-6f);
    EXPECT_NEAR(mesh.uvs[2].y, 0.4f, 1e-6f);
    // Missing normals are made from the faces: the triangle faces glTF's +Z, which stays +Z.
    for (const Vec3& normal : mesh.normals) EXPECT_NEAR(normal.z, 1.0f, 1e-6f);
}

// `label` becomes the test's name, so it must be unique and made of letters, digits or
// underscores. `file` is relative to kModels, and `problem` is a piece of the message, not all of
// it.
struct BrokenModel {
    const char* label;
    const char* file;
    const char* problem;
};

// Some entries hold only the end of a JSON path, such as "/name must be a string", so the test
// ties the kind of fault and the field, but not the index of the object that holds it.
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
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. It also fails when the model loads, because ErrorOf then gives an empty string.
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().problem), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(AssimpTestModels, GltfBroken, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that cannot be opened gives an empty vector, not an error, so callers that rely on the
// content must check the size.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(GltfImporter, TruncatedBinaryFailsInsteadOfReadingPastTheEnd) {
    ScratchDir dir;
    auto glb = ReadAll(kModels + "BoxTextured-glTF-Binary/BoxTextured.glb");
    // Besides catching a missing sample, this keeps `glb.size() - 100` below from wrapping round
    // to a huge number.
    ASSERT_GT(glb.size(), 1000u);
    // The cuts fall at different depths: 10 bytes end inside the 12-byte GLB header, 200 end
    // beyond that header and the first chunk's 8-byte one, and the last loses only the final 100
    // bytes. The braces make all three values size_t, as the list needs a single type.
    for (size_t keep : {size_t{10}, size_t{200}, glb.size() - 100}) {
        const std::string path = dir.Write("cut.glb", std::vector<uint8_t>(glb.begin(), glb.begin() + keep));
        const std::string error = ErrorOf(path);
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << keep << ": " << error;
    }
}

// The model written by WriteTriangle has one node and one mesh, so any index above 0 points
// outside. The last case names texture 2 in a file that lists no textures.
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
        // The node and the extra JSON are printed on failure, since every case writes to the same
        // path and the path alone would not tell them apart.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << c.node << c.extra << ": " << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
}

// A triangle bent by two joints and animated: vertex joints and weights, two inverse bind
// matrices, and a clip with one sampler. `weights` and `joints` are per vertex; `json` is
// spliced into the file's top-level object after the defaults it may override.
struct SkinnedTriangle {
    // Four slots per vertex, paired with `joints` slot by slot. Vertex 1 is split evenly between
    // joints 0 and 1. Vertex 2 has its whole weight in slot 1, which names joint 0.
    std::vector<float> weights = {1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 1, 0, 0};
    std::vector<uint8_t> joints = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};
    // A complete channel object, replaced as a whole, while `interpolation` is only the text
    // between the quotes.
    std::string channel = R"({"sampler": 0, "target": {"node": 2, "path": "rotation"}})";
    std::string interpolation = "LINEAR";
    // One time per key. The rotations written below are fixed at two keys, so a change in the
    // number of times leaves the two out of step.
    std::vector<float> times = {0, 1};

    std::string Write(const ScratchDir& dir) const {
        const float pos[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const uint16_t idx[4] = {0, 1, 2, 0};
        float ibm[32] = {};
        // A step of 5 walks the diagonal of a 4 x 4 matrix (0, 5, 10, 15), which makes both
        // matrices the identity.
        for (int m = 0; m < 2; ++m)
            for (int d = 0; d < 4; ++d) ibm[m * 16 + d * 5] = 1;
        // glTF stores matrices by column, so element 13 is column 3, row 1: the y of the
        // translation.
        ibm[16 + 13] = -1;  // the second joint sits one up
        // Quaternions in x, y, z, w order: no turn at the first key, a quarter turn about Z at the
        // second.
        const float rot[8] = {0, 0, 0, 1, 0, 0, 0.70710678f, 0.70710678f};
        std::string bin;
        // Appends a block and returns the offset where it starts, as text ready for the JSON.
        // Padding to a multiple of four comes after the block, so the next one starts aligned, as
        // floats in a glTF buffer must.
        auto add = [&](const void* p, size_t n) {
            const size_t at = bin.size();
            bin.append(static_cast<const char*>(p), n);
            while (bin.size() % 4) bin.push_back('\0');
            return std::to_string(at);
        };
        // The order of these calls is free, since each offset is recorded. What must agree is the
        // order of the views and accessors in the JSON: 0 positions, 1 indices, 2 joints, 3
        // weights, 4 bind matrices, 5 times, 6 rotations.
        const std::string oPos = add(pos, sizeof pos), oIdx = add(idx, sizeof idx);
        const std::string oJoints = add(joints.data(), joints.size()),
                          oWeights = add(weights.data(), weights.size() * 4);
        const std::string oIbm = add(ibm, sizeof ibm), oTimes = add(times.data(), times.size() * 4),
                          oRot = add(rot, sizeof rot);
        dir.Write("skin.bin", bin);
        // Takes the length without padding, so the index view covers 6 bytes though 8 were
        // written.
        auto view = [](const std::string& at, size_t len) {
            return R"({"buffer": 0, "byteOffset": )" + at + R"(, "byteLength": )" + std::to_string(len) + "}";
        };
        // The counts for joints, weights and times come from the vectors, which lets a test change
        // their length and still get a consistent file. Nodes 1 and 2 are the joints, node 2 being
        // the child, and the default channel turns node 2.
        return dir.Write("skin.gltf", R"({
          "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0, 1]}],
          "nodes": [{"name": "tri", "mesh": 0, "skin": 0}, {"name": "root", "children": [2]},
                    {"name": "tip", "translation": [0, 1, 0]}],
          "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 2, "WEIGHTS_0": 3}, "indices": 1}]}],
          "skins": [{"joints": [1, 2], "inverseBindMatrices": 4}],
          "animations": [{"name": "Bend", "channels": [)" +
                                          channel + R"(],
                          "samplers": [{"input": 5, "output": 6, "interpolation": ")" +
                                          interpolation + R"("}]}],
          "buffers": [{"uri": "skin.bin", "byteLength": )" +
                                          std::to_string(bin.size()) + R"(}],
          "bufferViews": [)" + view(oPos, 36) +
                                          "," + view(oIdx, 6) + "," + view(oJoints, joints.size()) + "," +
                                          view(oWeights, weights.size() * 4) + "," + view(oIbm, 128) + "," +
                                          view(oTimes, times.size() * 4) + "," + view(oRot, 32) + R"(],
          "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"},
                        {"bufferView": 2, "componentType": 5121, "count": )" +
                                          std::to_string(joints.size() / 4) + R"(, "type": "VEC4"},
                        {"bufferView": 3, "componentType": 5126, "count": )" +
                                          std::to_string(weights.size() / 4) + R"(, "type": "VEC4"},
                        {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
                        {"bufferView": 5, "componentType": 5126, "count": )" +
                                          std::to_string(times.size()) + R"(, "type": "SCALAR"},
                        {"bufferView": 6, "componentType": 5126, "count": 2, "type": "VEC4"}]})");
    }
};

TEST(GltfImporter, SkinsKeepTheirJointsWeightsBindPosesAndClips) {
    ScratchDir dir;
    const ImportedModel m = GltfImporter::Load(SkinnedTriangle{}.Write(dir));
    ASSERT_EQ(m.skins.size(), 1u);
    // These are node indices, while the joints stored per vertex are positions in this list: a
    // vertex's joint 1 means node 2.
    EXPECT_EQ(m.skins[0].joints, (std::vector<int>{1, 2}));
    // The file's bind matrix moves down by one; mirrored into the engine's frame it still does.
    EXPECT_EQ(Vec3(m.skins[0].inverseBindMatrices[1][3]), Vec3(0, -1, 0));
    EXPECT_EQ(m.meshes[0].joints[1], glm::ivec4(0, 1, 0, 0));
    EXPECT_EQ(m.meshes[0].weights[1], Vec4(0.5f, 0.5f, 0, 0));
    ASSERT_EQ(m.animations.size(), 1u);
    // Each key takes four values, so `begin() + 4` below skips the first key and compares only the
    // quarter turn. The -0.0f there equals plain zero in a float comparison.
    const ImportedChannel& c = m.animations[0].channels[0];
    EXPECT_EQ(c.node, 2);
    EXPECT_EQ(c.path, ImportedChannelPath::Rotation);
    // A quarter turn about glTF's Z is a quarter turn the other way about the engine's Z.
    EXPECT_EQ(std::vector<float>(c.values.begin() + 4, c.values.end()),
              (std::vector<float>{0, -0.0f, -0.70710678f, 0.70710678f}));
    // A sound file must load without warnings, otherwise the test of mended files below could not
    // count on finding exactly one.
    EXPECT_TRUE(m.warnings.empty());
}

TEST(GltfImporter, BadSkinsAndClipsAreRefusedOrMendedNamingTheItem) {
    ScratchDir dir;
    // Holds a sound SkinnedTriangle to be damaged in one place, with either the error or the
    // warning that the damage must cause.
    struct Case {
        const char* label;
        SkinnedTriangle file;
        std::string error;    // empty: loads
        std::string warning;  // expected among the warnings when it loads
    };
    // Each case is assigned first and damaged afterwards. The `{}` puts a fresh, sound triangle in
    // `file`, so damage done before the assignment would be lost.
    std::vector<Case> cases(7);
    cases[0] = {"joint out of range", {}, "mesh 0 vertex 2 follows joint 5, but skin 0 has only 2", ""};
    // Element 9 is vertex 2, slot 1 (2 x 4 + 1), the slot that carries that vertex's whole weight.
    cases[0].file.joints[9] = 5;
    cases[1] = {"clip on a missing node",
                {},
                "animation 0 channel 0 target node refers to 9, but there are only 3",
                ""};
    cases[1].file.channel = R"({"sampler": 0, "target": {"node": 9, "path": "rotation"}})";
    cases[2] = {"unknown interpolation",
                {},
                "animation 0 channel 0 interpolation \"SMOOTH\" is not STEP, LINEAR or CUBICSPLINE",
                ""};
    cases[2].file.interpolation = "SMOOTH";
    cases[3] = {"key times out of order", {}, "animation 0 channel 0 key times must increase", ""};
    cases[3].file.times = {1, 0};
    cases[4] = {"values short of the keys", {}, "animation 0 channel 0 has 8 values for 2 keys of 12", ""};
    // A cubic spline stores an in-tangent, a value and an out-tangent for each key: 3 x 4 = 12
    // numbers for a rotation. Two keys would need 24, and the file has 8.
    cases[4].file.interpolation = "CUBICSPLINE";
    cases[5] = {
        "weights off one", {}, "", "mesh 0 (mesh 0) has 1 vertices whose joint weights do not sum to one"};
    // Element 4 is vertex 1, slot 0, so its weights now add up to 0.25 + 0.5 = 0.75.
    cases[5].file.weights[4] = 0.25f;
    cases[6] = {"no weights", {}, "", "mesh 0 (mesh 0) has 1 vertices without joint weights"};
    // Vertex 1 has only zeros here, so there is no sum to scale by and it gets a different warning
    // from the case above.
    cases[6].file.weights = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = c.file.Write(dir);
        if (!c.error.empty()) {
            const std::string error = ErrorOf(path);
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        const ImportedModel m = GltfImporter::Load(path);
        ASSERT_EQ(m.warnings.size(), 1u);
        // Only the start of the warning is compared, so the importer may add more text after it.
        EXPECT_EQ(m.warnings[0].rfind(path + ": " + c.warning, 0), 0u) << m.warnings[0];
        // Vertex 1 is the damaged one in both cases that load. Its weights must sum to one
        // afterwards, even where all were zero; how they are shared out is not checked.
        const Vec4 w = m.meshes[0].weights[1];
        EXPECT_NEAR(w.x + w.y + w.z + w.w, 1, 1e-6f);
    }
}

TEST(GltfImporter, MaterialsKeepMetallicRoughnessMapsAlphaModesAndSides) {
    ScratchDir dir;
    // Starts with a comma because it is spliced in by WriteTriangle. Texture 0 leads to image 0,
    // so the maps below are expected to be 0.
    const std::string image = R"(, "images": [{"uri": "px.png"}], "textures": [{"source": 0}])";
    // A 1 x 1 PNG, so that the maps have an image to point at.
    const uint8_t png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                           0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00,
                           0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
                           0x9c, 0x63, 0xf8, 0xdf, 0xc0, 0x00, 0x00, 0x04, 0x01, 0x01, 0x80, 0xc5, 0x2a, 0x18,
                           0x5d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    dir.Write("px.png", std::vector<uint8_t>(png, png + sizeof png));
    // The first material sets each value away from glTF's default; the second leaves most of them
    // out to show the defaults. The triangle uses neither, so this also shows that unused
    // materials are kept.
    const std::string path = WriteTriangle(dir, R"({"mesh": 0})", image + R"(, "materials": [
      {"pbrMetallicRoughness": {"metallicFactor": 0.25, "roughnessFactor": 0.5, "metallicRoughnessTexture": {"index": 0}},
       "normalTexture": {"index": 0, "scale": 0.5}, "occlusionTexture": {"index": 0, "strength": 0.75},
       "emissiveTexture": {"index": 0}, "emissiveFactor": [1, 0.5, 0], "alphaMode": "MASK", "alphaCutoff": 0.3,
       "doubleSided": true},
      {"alphaMode": "BLEND", "occlusionTexture": {"index": 0, "texCoord": 1}}])");
    const ImportedModel m = GltfImporter::Load(path);
    ASSERT_EQ(m.materials.size(), 2u);
    const ImportedMaterial& a = m.materials[0];
    EXPECT_EQ(a.metallic, 0.25f);
    EXPECT_EQ(a.roughness, 0.5f);
    EXPECT_EQ(a.metallicRoughnessTexture, 0);
    EXPECT_EQ(a.normalTexture, 0);
    EXPECT_EQ(a.normalScale, 0.5f);
    EXPECT_EQ(a.occlusionTexture, 0);
    EXPECT_EQ(a.occlusionStrength, 0.75f);
    EXPECT_EQ(a.emissiveTexture, 0);
    EXPECT_EQ(a.emissive, Vec3(1, 0.5f, 0));
    EXPECT_EQ(a.alphaMode, ImportedAlphaMode::Mask);
    EXPECT_EQ(a.alphaCutoff, 0.3f);
    EXPECT_TRUE(a.doubleSided);
    // glTF's defaults: fully metallic and rough.
    EXPECT_EQ(m.materials[1].metallic, 1.0f);
    EXPECT_EQ(m.materials[1].roughness, 1.0f);
    EXPECT_EQ(m.materials[1].alphaMode, ImportedAlphaMode::Blend);
    // A map on the second coordinate set is left out, with a warning naming it.
    EXPECT_EQ(m.materials[1].occlusionTexture, -1);
    // The count also shows that the first material's maps, all on set 0, raise no warning.
    ASSERT_EQ(m.warnings.size(), 1u);
    EXPECT_EQ(m.warnings[0], path +
                                 ": material 1 occlusionTexture uses texture coordinate set 1; only set 0 is "
                                 "drawn, so it is left out");
}

// Any byte of a sample file turned over: the file loads, or is refused with one error naming it.
TEST(GltfImporter, ByteFlippedCopiesLoadOrFailNamingTheFile) {
    ScratchDir dir;
    for (const char* file : {"BoxTextured-glTF-Binary/BoxTextured.glb", "simple_skin/simple_skin.gltf",
                             "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf"}) {
        const auto bytes = ReadAll(kModels + file);
        const std::string name = std::filesystem::path(file).filename().string();
        // This model reads its data from a .bin beside it. Without an unchanged copy, each load
        // would be refused for the missing file and the flipped bytes would never be put to the
        // test.
        if (name == "AnimatedMorphCube.gltf")
            dir.Write("AnimatedMorphCube.bin",
                      ReadAll(kModels + "glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.bin"));
        int refused = 0;
        for (size_t k = 0; k < 64; ++k) {
            auto copy = bytes;
            // The multiplier scatters the flips over the file in a repeatable way: k = 0 hits byte
            // 13, k = 1 byte 7932, wrapped to the file's size. XOR with 0xff inverts all eight
            // bits, so the byte is sure to change.
            copy[(k * 7919 + 13) % copy.size()] ^= 0xff;
            const std::string path = dir.Write(name, copy);
            const std::string error = ErrorOf(path);
            // A flip may land where it does no harm, such as in a vertex value, so loading is a
            // fair outcome too.
            if (error.empty()) continue;
            ++refused;
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        }
        // Without this, the check on the message could pass without ever having run.
        EXPECT_GT(refused, 0) << file;
    }
}

TEST(GltfImporter, CorruptEmbeddedImageNamesTheImage) {
    ScratchDir dir;
    const std::string path = WriteTriangle(dir, R"({"mesh": 0})", R"(, "images": [{"uri": "data:image/png;base64,iVBORw0KGgoAAAA"}],
      "textures": [{"source": 0}], "materials": [{"pbrMetallicRoughness": {"baseColorTexture": {"index": 0}}}])");
    const std::string error = ErrorOf(path);
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    // An embedded image has no file name of its own, so the error must point to it by its index.
    EXPECT_NE(error.find("image 0"), std::string::npos) << error;
}

}  // namespace
}  // namespace arbook
