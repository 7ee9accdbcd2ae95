/*
 * Checks terrain built from a height function and terrain loaded from a JSON file with a
 * heightmap. Both kinds are measured from outside, by casting rays down onto the mesh collider.
 * The file tests first write a ramp picture with Ramp, then LoadScene writes the terrain file and
 * a book that uses it, and loads the scene. Broken terrain files must fail that load with one
 * error that says where the fault is.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>
#include <string>

#include "RenderFixture.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/HeightmapTerrain.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "support/BookFiles.h"

using namespace arbook;
using nlohmann::json;

namespace {

class Terrain : public arbook::testing::RenderFixture {
protected:
    // A ground of `mesh` with a collider, and the height a ray from high above finds at (x, z).
    void Ground(Mesh* mesh) {
        SceneObject* o = SceneObject::Create(scene, "Ground");
        o->AddComponent<MeshFilter>()->sharedMesh = mesh;
        o->AddComponent<MeshCollider>();
    }
    static bool HeightAt(float x, float z, RaycastHit& hit) {
        // Starting at y = 50 with a reach of 100, the ray covers heights down to -50.
        return Physics::Raycast(Ray(Vec3(x, 50, z), Vectors::down), hit, 100);
    }
    // Writes a grey ramp `w` × `h`, dark on the left (x = 0) to bright on the right, as a PNG.
    void Ramp(const std::string& relative, int w, int h) {
        std::vector<uint8_t> px(size_t(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &px[(size_t(y) * w + x) * 4];
                // Needs `w` of at least 2, or the division is by zero. A width of 4 gives the
                // greys 0, 85, 170 and 255.
                p[0] = p[1] = p[2] = uint8_t(255 * x / (w - 1));
                p[3] = 255;
            }
        // The PNG writer does not create folders, so the parent must exist before it opens the
        // file.
        std::filesystem::create_directories(
            std::filesystem::path(files.root() + "/" + relative).parent_path());
        stbi_write_png((files.root() + "/" + relative).c_str(), w, h, 4, px.data(), w * 4);
    }
    bool LoadScene(const json& terrain) {
        files.Write("assets/ground.terrain.json", terrain);
        files.WriteBook(json::array(
            {{{"name", "Ground"},
              {"components",
               {{{"type", "MeshFilter"}, {"fields", {{"sharedMesh", "assets/ground.terrain.json"}}}},
                {{"type", "MeshCollider"}}}}}}));
        SceneManager::OpenBook(Book::Open(files.root()));
        return SceneManager::LoadScene("Main");
    }
    arbook::testing::BookFiles files;
};

TEST_F(Terrain, ASlopeIsHitFromAboveAtItsHeightWithItsNormal) {
    // The height function gets 0 to 1 across the ground and its result is scaled by the size's y,
    // so the ground climbs from 0 to 2 over 10 units of x. With 20 squares a side there are 21
    // vertices a side, and 6 indices per square.
    auto mesh = HeightmapTerrain::Build([](float u, float) { return u; }, Vec3(10, 2, 10), 20);
    EXPECT_EQ(mesh->vertexCount(), 21 * 21);
    EXPECT_EQ(mesh->triangles().size(), size_t(20 * 20 * 6));
    Ground(mesh.get());
    // The ground rises 2 over 10, a slope of 0.2, so its upward normal leans back by 0.2 in x.
    const Vec3 normal = glm::normalize(Vec3(-0.2f, 1, 0));
    for (float x : {-4.9f, -1.3f, 0.0f, 2.6f, 4.9f})
        for (float z : {-4.5f, 0.7f, 3.3f}) {
            RaycastHit hit;
            ASSERT_TRUE(HeightAt(x, z, hit)) << x << ", " << z;
            // The ground is centred on the origin, so x / 10 + 0.5 is the fraction across it: x =
            // 2.6 gives 0.76 × 2 = 1.52.
            EXPECT_NEAR(hit.point.y, (x / 10 + 0.5f) * 2, 1e-4f);
            EXPECT_NEAR(glm::dot(hit.normal, normal), 1.0f, 1e-5f);
        }
    RaycastHit below;
    EXPECT_FALSE(Physics::Raycast(Ray(Vec3(0, -5, 0), Vectors::up), below, 100))
        << "one-sided: the ground faces up";
    // Row 10, column 10 of the 21 × 21 grid is the middle vertex.
    EXPECT_NEAR(glm::dot(mesh->normals()[21 * 10 + 10], normal), 1.0f, 1e-5f)
        << "smooth normals follow the slope";
}

TEST_F(Terrain, ATerrainFileRaisesTheGroundByTheBrightnessOfItsMap) {
    Ramp("assets/height.png", 33, 9);
    ASSERT_TRUE(LoadScene({{"heightmap", "assets/height.png"}, {"size", {8, 3, 4}}, {"resolution", 16}}));
    RaycastHit hit;
    // The ray lands 0.01 inside the edge so that it surely hits; at 3/8 rise per unit that adds
    // less than 0.004 to the height.
    ASSERT_TRUE(HeightAt(-4 + 0.01f, 0, hit));
    EXPECT_NEAR(hit.point.y, 0, 0.01f) << "dark is low";
    ASSERT_TRUE(HeightAt(4 - 0.01f, 0, hit));
    EXPECT_NEAR(hit.point.y, 3, 0.01f) << "bright is high";
    ASSERT_TRUE(HeightAt(1, 1.5f, hit));
    // x = 1 is 5 units from the left edge of 8. One grey level is worth 3/255, about 0.012, so the
    // tolerance is wider here.
    EXPECT_NEAR(hit.point.y, 3 * 5.0f / 8.0f, 0.02f);
}

// A faulty terrain file and the text its error must contain besides the file's path: the offending
// key, or the picture's path when that is what cannot be found.
struct BadTerrain {
    const char* name;
    json file;
    const char* says;
};

// GoogleTest finds this by argument type and uses it to show a parameter, so a failing case
// appears by its name.
void PrintTo(const BadTerrain& c, std::ostream* os) { *os << c.name; }

class TerrainFile : public Terrain, public ::testing::WithParamInterface<BadTerrain> {};

TEST_P(TerrainFile, ABadTerrainFailsTheSceneNamingTheFileAndTheKey) {
    // The picture is written for every case, so a case that names it fails for its own fault and
    // not for a missing map.
    Ramp("assets/height.png", 4, 4);
    LogCapture log;
    EXPECT_FALSE(LoadScene(GetParam().file));
    const auto errors = log.Messages(LogLevel::Error);
    // Exactly one error is allowed, so a bad file must not set off further errors later in the
    // load.
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(log.Messages());
    EXPECT_NE(errors[0].find("assets/ground.terrain.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(GetParam().says), std::string::npos) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(
    Terrain, TerrainFile,
    ::testing::Values(
        BadTerrain{"NoHeightMap", {{"size", {1, 1, 1}}}, "heightmap"},
        BadTerrain{"MissingMap", {{"heightmap", "assets/none.png"}, {"size", {1, 1, 1}}}, "assets/none.png"},
        BadTerrain{"FlatSize", {{"heightmap", "assets/height.png"}, {"size", {0, 1, 1}}}, "size"},
        BadTerrain{"NoSquares",
                   {{"heightmap", "assets/height.png"}, {"size", {1, 1, 1}}, {"resolution", 0}},
                   "resolution"},
        BadTerrain{
            "UnknownKey", {{"heightmap", "assets/height.png"}, {"size", {1, 1, 1}}, {"scale", 2}}, "scale"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
