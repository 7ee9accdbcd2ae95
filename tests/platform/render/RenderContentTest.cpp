/*
 * Builds scenes from JSON on disk and checks that the fields reach the live components: camera
 * settings, a primitive mesh, a material file with a render texture, a collider and a text label.
 * The good scene is then queried with a ray and rendered for one step, so the loaded parts are
 * also shown to work together. Two broken scenes must fail to load and log what was wrong and
 * where.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/content/Book.h"
#include "platform/content/SceneManager.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/TextMesh.h"
#include "support/BookFiles.h"

using namespace arbook;
using nlohmann::json;

namespace {

class RenderContent : public arbook::testing::RenderFixture {
protected:
    // Files that the objects refer to have to be written before this call, since loading the scene
    // resolves them. The result is false when the scene fails.
    bool Load(const json& objects) {
        files.WriteBook(objects);
        SceneManager::OpenBook(Book::Open(files.root()));
        return SceneManager::LoadScene("Main");
    }
    arbook::testing::BookFiles files;
};

TEST_F(RenderContent, ScenesSetCamerasRenderersMaterialsAndText) {
    // This one render texture is named twice, by the material as its main texture and by the
    // camera as its target. Both must end up with the same object, which is compared by pointer
    // below.
    files.Write("assets/eye.rendertexture.json",
                {{"width", 256}, {"height", 128}, {"depth", 16}, {"format", "ARGB32"}});
    files.Write("assets/paper.mat.json",
                {{"shader", "Standard"},
                 {"renderQueue", 2100},
                 {"properties",
                  {{"_Color", {1, 0, 0, 1}},
                   {"_Glossiness", 0.25},
                   {"_MainTex", {{"texture", "assets/eye.rendertexture.json"}, {"scale", {2, 3}}}}}}});
    // The culling mask 256 is 1 << 8, a single layer bit. The page on layer Pages is drawn through
    // it, while the label, which names no layer, is not. The page stands at z 5, in front of both
    // the camera and the ray cast later.
    ASSERT_TRUE(Load(json::array(
        {{{"name", "Cam"},
          {"tag", "MainCamera"},
          {"components",
           {{{"type", "Camera"},
             {"fields",
              {{"fieldOfView", 40},
               {"rect", {0.5, 0, 0.5, 1}},
               {"clearFlags", "SolidColor"},
               {"cullingMask", 256},
               {"targetTexture", "assets/eye.rendertexture.json"}}}}}}},
         {{"name", "Page"},
          {"layer", "Pages"},
          {"transform", {{"position", {0, 0, 5}}}},
          {"components",
           {{{"type", "MeshFilter"}, {"fields", {{"primitive", "Quad"}}}},
            {{"type", "MeshRenderer"},
             {"fields", {{"sharedMaterials", {"assets/paper.mat.json"}}, {"shadowCastingMode", "Off"}}}},
            {{"type", "MeshCollider"}}}}},
         {{"name", "Label"},
          {"components",
           {{{"type", "TextMesh"},
             {"fields", {{"text", "Mars"}, {"fontSize", 20}, {"anchor", "MiddleCenter"}}}},
            {{"type", "MeshRenderer"}}}}}})));

    // The camera is found as the main one through its MainCamera tag, not through its name.
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
    EXPECT_EQ(cam->rect, (Rect{0.5f, 0, 0.5f, 1}));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
    ASSERT_TRUE(cam->targetTexture);
    EXPECT_EQ(cam->targetTexture->width(), 256);
    EXPECT_EQ(cam->targetTexture->depth(), 16);

    auto* page = engine.Find("Page");
    // Naming a primitive gives the filter the common shared mesh, not a copy for this object.
    EXPECT_EQ(page->GetComponent<MeshFilter>()->sharedMesh.get(),
              Primitives::SharedMesh(PrimitiveType::Quad));
    auto* renderer = page->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->shadowCastingMode, ShadowCastingMode::Off);
    Material* paper = renderer->sharedMaterial();
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->GetColor("_Color"), Colors::red);
    EXPECT_FLOAT_EQ(paper->GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(paper->renderQueue(), 2100);
    EXPECT_EQ(paper->GetTexture("_MainTex"), cam->targetTexture.get());
    EXPECT_EQ(paper->GetTextureScale("_MainTex"), Vec2(2, 3));
    // The mesh collider took the quad from its filter.
    RaycastHit hit;
    // The ray starts at the origin and runs along +z, so it meets the page at distance 5, within
    // the limit of 10. The mask keeps other layers out of the answer.
    ASSERT_TRUE(Physics::Raycast(Ray(Vec3(0), Vec3(0, 0, 1)), hit, 10, LayerMask::GetMask({"Pages"})));
    EXPECT_EQ(hit.collider->sceneObject(), page);

    auto* text = engine.Find("Label")->GetComponent<TextMesh>();
    EXPECT_EQ(text->text(), "Mars");
    // Each of the four letters of "Mars" takes a quad of four vertices, which makes 16.
    EXPECT_EQ(text->layoutMesh()->vertexCount(), 16);

    // Views reach the device only when the engine steps. One camera gives one view.
    engine.Step(1.0 / 60);
    ASSERT_EQ(device->views().size(), 1u);
    ASSERT_EQ(device->views()[0].items.size(), 1u);  // the label is not on the culled layer
    EXPECT_EQ(device->views()[0].items[0].renderer, renderer);
}

TEST_F(RenderContent, MaterialWithAnUnknownShaderFailsTheScene) {
    LogCapture log;
    files.Write("assets/bad.mat.json", {{"shader", "Nope/Missing"}});
    // A Material built in code with an unknown shader falls back to the error shader; a material
    // file naming one fails the whole scene, so the mistake is noticed at load.
    EXPECT_FALSE(Load(json::array(
        {{{"name", "Page"},
          {"components",
           {{{"type", "MeshRenderer"}, {"fields", {{"sharedMaterials", {"assets/bad.mat.json"}}}}}}}}})));
    EXPECT_TRUE(log.ContainsSubstring("no shader is called 'Nope/Missing'"));
    EXPECT_TRUE(log.ContainsSubstring("assets/bad.mat.json"));
}

TEST_F(RenderContent, MeshFilterNamingNoPrimitiveFailsTheScene) {
    LogCapture log;
    EXPECT_FALSE(Load(json::array(
        {{{"name", "Rocket"},
          {"components", {{{"type", "MeshFilter"}, {"fields", {{"primitive", "Cylinder"}}}}}}}})));
    // The text looked for stops after Quad without a closing bracket, so the message may list more
    // primitives. The second check wants the field's name in the log too.
    EXPECT_TRUE(log.ContainsSubstring("unknown primitive 'Cylinder' (Sphere, Cube, Plane, Quad"));
    EXPECT_TRUE(log.ContainsSubstring(".primitive"));
}

}  // namespace
