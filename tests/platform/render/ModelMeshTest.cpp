/*
 * Writes a small book whose scene holds one mesh filter naming a glTF file, loads the scene, and
 * looks at the mesh that arrives or at the error that is logged. The model is a single inline
 * triangle, and the failing case is made by cutting the mesh out of the same text.
 */
#include <gtest/gtest.h>

#include <string>

#include "RenderFixture.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/render/MeshFilter.h"
#include "support/BookFiles.h"

using namespace arbook;
using nlohmann::json;

namespace {

// One triangle (0,0,0) (1,0,0) (0,1,0) with texture coordinates (rows from the top), its buffer
// inline: 9 floats of position, 6 of uv, 3 shorts of index and 2 bytes of padding.
const char* kTriangle = R"({
  "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "tri", "mesh": 0}],
  "meshes": [{"primitives": [{"attributes": {"POSITION": 0, "TEXCOORD_0": 1}, "indices": 2}]}],
  "buffers": [{"byteLength": 68, "uri": "data:application/octet-stream;base64,AAAAAAAAAAAAAAAAAACAPwAAAAAAAAAAAAAAAAAAgD8AAAAAAACAPgAAQD8AAEA/AABAPwAAgD4AAAA/AAABAAIAAAA="}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                  {"buffer": 0, "byteOffset": 36, "byteLength": 24},
                  {"buffer": 0, "byteOffset": 60, "byteLength": 6}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC2"},
                {"bufferView": 2, "componentType": 5123, "count": 3, "type": "SCALAR"}]})";

class ModelMesh : public arbook::testing::RenderFixture {
protected:
    // The model file must already be written, as loading the scene resolves the name in
    // `sharedMesh`. A scene that cannot be built gives false instead of an exception.
    bool Load(const std::string& mesh) {
        files.WriteBook(
            json::array({{{"name", "Shape"},
                          {"components", {{{"type", "MeshFilter"}, {"fields", {{"sharedMesh", mesh}}}}}}}}));
        SceneManager::OpenBook(Book::Open(files.root()));
        return SceneManager::LoadScene("Main");
    }
    arbook::testing::BookFiles files;
};

TEST_F(ModelMesh, AMeshFilterNamingAModelFileDrawsItsFirstMesh) {
    files.Write("assets/tri.gltf", json::parse(kTriangle));
    ASSERT_TRUE(Load("assets/tri.gltf"));
    auto* filter = engine.FindObjectOfType<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->sharedMesh, nullptr);
    const Mesh& mesh = *filter->sharedMesh;
    ASSERT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(mesh.triangles().size(), 3u);
    // The importer mirrors the x axis, so the file's corner (1, 0, 0) arrives as (-1, 0, 0).
    EXPECT_EQ(mesh.vertices()[1], Vec3(-1, 0, 0)) << "in the engine's left-handed frame";
    ASSERT_EQ(mesh.uv(0).size(), 3u);
    // Flipping the rows turns v into 1 - v. A v of 0.5 is the same from either end, so it is the
    // next check that proves the flip: 0.25 from the bottom is 0.75 from the top.
    EXPECT_NEAR(mesh.uv(0)[2].y, 0.5f, 1e-6f);
    EXPECT_NEAR(mesh.uv(0)[0].y, 0.25f, 1e-6f) << "texture rows from the bottom";
    // The file has no NORMAL attribute, so these normals were made during import, one for each
    // vertex.
    EXPECT_EQ(mesh.normals().size(), 3u);
}

TEST_F(ModelMesh, AModelWithoutAMeshFailsTheSceneNamingTheFile) {
    LogCapture log;
    json empty = json::parse(kTriangle);
    // The node's mesh reference goes together with the lists it leads to. Otherwise the node would
    // point at a mesh that does not exist, and the load could fail for that reason instead.
    for (const char* key : {"meshes", "buffers", "bufferViews", "accessors"}) empty.erase(key);
    empty["nodes"][0].erase("mesh");
    files.Write("assets/empty.gltf", empty);
    EXPECT_FALSE(Load("assets/empty.gltf"));
    EXPECT_TRUE(log.ContainsSubstring("assets/empty.gltf"));
    EXPECT_TRUE(log.ContainsSubstring("the model has no mesh"));
}

}  // namespace
