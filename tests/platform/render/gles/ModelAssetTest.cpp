/*
 * Imports glTF models and checks both the scene objects made from them and the pixels they give.
 * The first tests need no graphics device: they compare node hierarchy, meshes and materials, look
 * up loaders by file name, and read the text of load errors. The last test draws the box through
 * ColoursOfTheBox, which sets up a headless device and the global screen size, renders one frame
 * and counts the colours in its middle. There the device must be set before the engine steps, and
 * engine and model must be gone before it is unset.
 */
#include "platform/render/ModelAsset.h"

#include <gtest/gtest.h>

#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/ContentError.h"
#include "platform/content/import/GltfImporter.h"
#include "support/ScratchDir.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Texture2D.h"

namespace arbook {
namespace {

// Read straight from the system's assimp test models, so the tests using it need that package's
// files on disk.
const std::string kBox = "/usr/share/assimp/models/glTF2/BoxTextured-glTF/BoxTextured.gltf";

TEST(ModelAsset, InstantiatesTheNodeHierarchyWithSharedMeshesAndMaterials) {
    Engine engine;
    engine.CreateScene("Models");
    // Both instances come from this one ModelAsset, which is what makes the pointer comparisons
    // further down meaningful.
    ModelAsset model(GltfImporter::Load(kBox), "BoxTextured");
    SceneObject* a = model.Instantiate();
    SceneObject* b = model.Instantiate();
    ASSERT_EQ(a->transform()->childCount(), 1);
    Transform* node0 = a->transform()->GetChild(0);
    ASSERT_EQ(node0->childCount(), 1);
    SceneObject* boxObject = node0->GetChild(0)->sceneObject();
    auto* filter = boxObject->GetComponent<MeshFilter>();
    auto* renderer = boxObject->GetComponent<MeshRenderer>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    // A cube has 8 corners, but each of its 6 faces brings its own 4, giving 24 vertices. Two
    // triangles a face make 6 × 2 × 3 = 36 indices.
    EXPECT_EQ(filter->sharedMesh->vertexCount(), 24);
    EXPECT_EQ(filter->sharedMesh->triangles().size(), 36u);
    Material* m = renderer->sharedMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "Texture");
    EXPECT_EQ(m->shader()->name(), "Standard");
    ASSERT_NE(m->mainTexture(), nullptr);
    EXPECT_EQ(m->mainTexture()->width(), 211);
    // The second instance shares the assets.
    auto* other = b->transform()->GetChild(0)->GetChild(0)->sceneObject();
    EXPECT_EQ(other->GetComponent<MeshFilter>()->sharedMesh.get(), filter->sharedMesh.get());
    EXPECT_EQ(other->GetComponent<MeshRenderer>()->sharedMaterial(), m);
    // The root node's quarter turn about X survives the change of handedness: its child's up is
    // the file's -Z, which stays -Z.
    const Vec3 up = node0->rotation() * Vec3(0, 1, 0);
    EXPECT_NEAR(up.z, -1.0f, 1e-5f);
}

TEST(ModelAsset, ModelAndImageFilesHaveLoaders) {
    // The upper-case JPEG checks that the extension is matched without regard to case.
    for (const char* file : {"a.gltf", "a.glb", "a.png", "a.jpg", "a.JPEG"})
        EXPECT_NE(AssetLoaderRegistry::Find(typeid(Object), file), nullptr) << file;
}

TEST(ModelAsset, BrokenFilesFailTheLoadNamingTheBookPath) {
    arbook::testing::ScratchDir dir;
    // The 8 bytes of the PNG signature are intact and the 10 after them are no header, so the
    // length is 18. The file is recognised as a PNG and fails only when its header is read.
    const std::string png = dir.Write("broken.png", std::string("\x89PNG\r\n\x1a\n-truncated", 18));
    struct Case {
        std::string path, fullPath, problem;
    };
    // The book paths share no file name with the disk paths, so finding one in a message can't be
    // mistaken for finding the other.
    const Case cases[] = {
        {"assets/page.png", png, "has an unreadable image header"},
        {"models/engine.gltf", "/usr/share/assimp/models/glTF2/RecursiveNodes/RecursiveNodes.gltf",
         "the node hierarchy is recursive"},
    };
    for (const auto& c : cases) {
        AssetLoadContext ctx{c.path, c.fullPath, nullptr};
        const AssetLoader* loader = AssetLoaderRegistry::Find(typeid(Object), c.path);
        ASSERT_NE(loader, nullptr);
        try {
            loader->load(ctx);
            // Reached only if the load returns. An exception of another type passes the handler
            // below and fails the test as well.
            ADD_FAILURE() << c.path << " loaded";
        } catch (const ContentError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(c.path), std::string::npos) << m;
            EXPECT_EQ(m.find(c.fullPath), std::string::npos) << "names the disk path twice: " << m;
            EXPECT_NE(m.find(c.problem), std::string::npos) << m;
        }
    }
}

}  // namespace
}  // namespace arbook

#include <set>

#include "platform/core/Screen.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/gles/GlesDevice.h"

namespace arbook {
namespace {

// Distinct colours in the middle of a 64 x 64 frame of the textured box.
size_t ColoursOfTheBox(bool textured) {
    Screen::SetResolution(64, 64);
    auto device = GlesDevice::CreateHeadless();
    Graphics::SetDevice(device);
    std::set<uint32_t> colours;
    bool magenta = false;
    {
        // This scope ends the engine and the model while the device they drew with is still set.
        Engine engine;
        Scene& scene = engine.CreateScene("Box");
        ModelAsset model(GltfImporter::Load(kBox), "BoxTextured");
        if (!textured) model.materials()[0]->set_mainTexture(nullptr);
        model.Instantiate()->transform()->set_localScale(Vec3(1.5f));
        auto* cam = SceneObject::Create(scene, "Main Camera")->AddComponent<Camera>();
        cam->transform()->set_position(Vec3(0, 0, -3));
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Colors::black;
        engine.Step(1.0 / 60.0);
        std::vector<uint8_t> px;
        // The rectangle covers pixels 16 to 47 both ways: 32 × 32 pixels of 4 bytes, 4096 in all.
        EXPECT_TRUE(device->ReadPixels(0, 64, 64, {16, 16, 32, 32}, px));
        for (size_t i = 0; i < px.size(); i += 4) {
            // Red, green and blue are packed into 24 bits. Alpha is left out, so it can't make two
            // equal colours count as different.
            colours.insert(uint32_t(px[i]) << 16 | uint32_t(px[i + 1]) << 8 | px[i + 2]);
            magenta |= px[i] > 200 && px[i + 1] < 50 && px[i + 2] > 200;
            EXPECT_FALSE(px[i] == 0 && px[i + 1] == 0 && px[i + 2] == 0) << "background inside the box";
        }
    }
    Graphics::SetDevice(nullptr);
    // The resolution is global and would otherwise carry over into later tests.
    Screen::Reset();
    EXPECT_FALSE(magenta) << "drawn with the error shader";
    return colours.size();
}

TEST(ModelAsset, ImportedBoxRendersItsFrontFaceWithItsTexture) {
    // The front face fills the middle of the view: the logo gives it many colours, a plain
    // material one shade.
    EXPECT_GT(ColoursOfTheBox(true), 20u);
    EXPECT_LE(ColoursOfTheBox(false), 2u);
}

}  // namespace
}  // namespace arbook
