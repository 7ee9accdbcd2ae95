// Whole frames compared with reference images in golden/. scripts/refresh_golden.sh rewrites the
// references (after a deliberate change of look); a mismatch leaves the frame it got in the build
// folder for a look.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "GlesFixture.h"
#include "platform/content/import/GltfImporter.h"
#include "platform/render/ContactShadow.h"
#include "platform/render/Light.h"
#include "platform/render/ModelAsset.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture2D.h"
#include "platform/timeline/Animation.h"

namespace arbook {
namespace {

using test::Frame;

// llvmpipe is exact from run to run; other Mesa versions round a little differently.
constexpr int kChannelTolerance = 6;
// The share of pixels that may be off. In a 64 by 64 frame 0.005 * 4096 = 20.48, so 20 differing
// pixels pass and 21 fail.
constexpr double kMaxDifferentShare = 0.005;

// Flips the rows, since a Frame starts at the bottom and a PNG at the top. For a height of 64,
// output row 0 is input row 63.
std::vector<uint8_t> TopDown(const Frame& f) {
    std::vector<uint8_t> out(f.rgba.size());
    const size_t row = static_cast<size_t>(f.width) * 4;
    for (int y = 0; y < f.height; ++y) std::copy_n(&f.rgba[row * (f.height - 1 - y)], row, &out[row * y]);
    return out;
}

// Compares a frame with its reference, or writes the reference when refreshing. The ASSERT lines
// leave this function alone and not the calling test, so code placed after a call still runs.
void ExpectMatchesGolden(const Frame& f, const std::string& name) {
    const std::string golden = std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/render/gles/golden/" + name + ".png";
    const auto pixels = TopDown(f);
    // The variable just has to exist; even an empty value turns refreshing on. Nothing is compared
    // in that mode.
    if (std::getenv("ARBOOK_REFRESH_GOLDEN")) {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), f.width, f.height, 4, pixels.data(), f.width * 4)) << golden;
        return;
    }
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file stores, which keeps the byte
    // offsets equal to those of pixels. n receives the file's own channel count and is not needed.
    uint8_t* ref = stbi_load(golden.c_str(), &w, &h, &n, 4);
    ASSERT_NE(ref, nullptr) << golden << " is missing; run scripts/refresh_golden.sh";
    ASSERT_EQ(w, f.width);
    ASSERT_EQ(h, f.height);
    size_t different = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(pixels[i + c]) - int(ref[i + c])) > kChannelTolerance) {
                // One channel over the tolerance is enough, and the break keeps a pixel from
                // counting more than once. A difference of 6 passes and 7 counts.
                ++different;
                break;
            }
    stbi_image_free(ref);
    const double share = double(different) / (f.width * f.height);
    if (share > kMaxDifferentShare) {
        const std::string got = std::string(ARBOOK_BINARY_DIR) + "/golden-actual/" + name + ".png";
        // The folder may not exist yet, and stbi_write_png does not create it.
        std::filesystem::create_directories(std::filesystem::path(got).parent_path());
        stbi_write_png(got.c_str(), f.width, f.height, 4, pixels.data(), f.width * 4);
        ADD_FAILURE() << different << " pixels differ from " << golden << "; the frame is in " << got;
    }
}

class GoldenFrame : public test::GlesFixture {};

TEST_F(GoldenFrame, PageWithModelPanelAndLabel) {
    Camera* cam = MakeCamera("Main Camera", Vec3(0, 2.5f, -4), Color(0.2f, 0.3f, 0.45f, 1));
    // Pitched 30 degrees down from a height of 2.5, the view's centre line meets y = 0 about 2.5 /
    // tan(30) = 4.33 further on, at z = 0.33, near the middle of the page.
    cam->transform()->set_eulerAngles(Vec3(30, 0, 0));
    Texture2D checker(8, 8, TextureFormat::RGBA32, false, "checker");
    // Point filtering keeps the squares' edges hard instead of blending neighbouring colours.
    checker.filterMode = FilterMode::Point;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.SetPixel(x, y, (x + y) % 2 ? Color(0.9f, 0.9f, 0.8f, 1) : Color(0.3f, 0.6f, 0.3f, 1));
    // Comes after the last SetPixel so that the finished pattern is what gets drawn. The texture
    // is a local and has to outlive the Step below.
    checker.Apply();
    Material* page = MakeMaterial("Unlit/Texture");
    page->set_mainTexture(&checker);
    auto* p = MakeQuad("page", page, Vec3(0), Vec3(3, 4, 1));
    // Lays the quad flat facing up, so its height of 4 becomes depth along Z.
    p->transform()->set_eulerAngles(Vec3(90, 0, 0));
    auto* cube = Primitives::CreatePrimitive(PrimitiveType::Cube);
    // Half a unit up, so the unit cube stands on the page at y = 0.
    cube->transform()->set_position(Vec3(-0.5f, 0.5f, 0.5f));
    cube->transform()->set_eulerAngles(Vec3(0, 30, 0));
    cube->GetComponent<MeshRenderer>()->set_sharedMaterial(MakeMaterial("Standard", Color(1, 0.5f, 0.2f, 1)));
    // With an alpha of 0.5 the panel mixes with what is behind it, which puts blending into the
    // reference as well.
    auto* panel = MakeQuad("panel", MakeMaterial("Unlit/Transparent Color", Color(0.2f, 0.4f, 1, 0.5f)), Vec3(0.7f, 0.8f, 0),
                           Vec3(1.2f, 0.8f, 1));
    (void)panel;
    auto* label = SceneObject::Create(*scene, "label");
    auto* text = label->AddComponent<TextMesh>();
    text->set_text("Page 1");
    text->set_characterSize(0.05f);
    text->set_anchor(TextAnchor::MiddleCenter);
    label->transform()->set_position(Vec3(0, 1.6f, 0.5f));
    label->transform()->set_localScale(Vec3(6));
    label->AddComponent<MeshRenderer>()->set_sharedMaterial(MakeMaterial("GUI/Text Shader", Colors::white));
    ExpectMatchesGolden(Step(), "page_model_panel_label");
}

// ---- the renderer's looks, one small frame each ----

const std::string kModels = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/assets/models/";

// Shared set-up for the small frames. Stage changes the static RenderSettings, so the destructor
// resets them to keep one test's ambient light out of the next.
class GoldenLook : public test::GlesFixture {
protected:
    ~GoldenLook() override { RenderSettings::Reset(); }

    // A camera looking at `target` from `at`, over a dark backdrop.
    Camera* LookFrom(Vec3 at, Vec3 target) {
        Camera* cam = MakeCamera("Main Camera", at, Color(0.12f, 0.14f, 0.2f, 1));
        cam->transform()->LookAt(target);
        return cam;
    }
    // The fixture keeps the loaded asset in models, so it is still there while the instance it
    // returns is drawn.
    SceneObject* Model(const char* file) {
        models.push_back(std::make_unique<ModelAsset>(GltfImporter::Load(kModels + file)));
        return models.back()->Instantiate();
    }
    // A grey floor and a white rough ball on it, lit by nothing but `light`.
    void Stage(LightType type, Vec3 at, Vec3 towards) {
        // The ambient colours are close to black, so the differences between the three light
        // references come from the light itself.
        RenderSettings::set_ambientSkyColor(Color(0.08f, 0.08f, 0.1f, 1));
        RenderSettings::set_ambientGroundColor(Color(0.04f, 0.04f, 0.04f, 1));
        LookFrom(Vec3(0, 1.6f, -2.6f), Vec3(0, 0.3f, 0));
        Material* grey = MakeMaterial("Standard", Color(0.7f, 0.7f, 0.7f, 1));
        grey->SetFloat("_Glossiness", 0.2f);
        auto* floor = MakeQuad("floor", grey, Vec3(0), Vec3(4));
        floor->transform()->set_eulerAngles(Vec3(90, 0, 0));
        Material* white = MakeMaterial("Standard", Colors::white);
        white->SetFloat("_Glossiness", 0.6f);
        auto* ball = Primitives::CreatePrimitive(PrimitiveType::Sphere);
        // The ball is one unit across, so a centre at 0.5 rests it on the floor.
        ball->transform()->set_position(Vec3(0, 0.5f, 0));
        ball->GetComponent<MeshRenderer>()->set_sharedMaterial(white);
        auto* l = SceneObject::Create(*scene, "light")->AddComponent<Light>();
        // Range and spot angle are set whatever the type, which lets one helper serve all three
        // lights.
        l->type = type;
        l->intensity = 1.4f;
        l->range = 4;
        l->spotAngle = 40;
        l->transform()->set_position(at);
        // Has to follow set_position, because the direction is worked out from where the light
        // stands.
        l->transform()->LookAt(towards);
    }
    std::vector<std::unique_ptr<ModelAsset>> models;
};

// The pose is reached by hand: Play picks the clip, Advance moves it one second on, and Stop keeps
// the 1/60 second of Step from moving it further. The image then depends on a fixed clip time.
TEST_F(GoldenLook, SkinnedPose) {
    LookFrom(Vec3(1.3f, 0.9f, 0.6f), Vec3(0, 0.45f, -0.1f));
    SceneObject* dino = Model("dinosaur.glb");
    auto* anim = dino->GetComponent<Animation>();
    anim->Play("Idle");
    anim->Advance(1.0f);  // the tail swung to one side, the head turned
    anim->Stop();
    ExpectMatchesGolden(Step(), "skinned_pose");
}

TEST_F(GoldenLook, MorphWeight) {
    LookFrom(Vec3(0, 1.3f, -1.5f), Vec3(0, 0.3f, 0));
    SceneObject* volcano = Model("volcano.glb");
    // Stopped before the weight is set, so that no playing clip can change the shape during Step.
    volcano->GetComponent<Animation>()->Stop();
    volcano->GetComponentInChildren<SkinnedMeshRenderer>()->SetBlendShapeWeight(0, 100);  // erupting
    ExpectMatchesGolden(Step(), "morph_weight");
}

TEST_F(GoldenLook, DirectionalLight) {
    // Standing at the origin, the light takes the target itself as its direction: down, and
    // towards +X and +Z.
    Stage(LightType::Directional, Vec3(0), Vec3(0.5f, -1, 0.6f));
    ExpectMatchesGolden(Step(), "light_directional");
}

TEST_F(GoldenLook, PointLight) {
    // About 1.14 units from the ball's centre, well inside the range of 4 that Stage sets.
    Stage(LightType::Point, Vec3(0.8f, 1.2f, -0.4f), Vec3(0));
    ExpectMatchesGolden(Step(), "light_point");
}

TEST_F(GoldenLook, SpotLight) {
    // Aimed from above and to one side at a point 2.24 units away, inside the range of 4.
    Stage(LightType::Spot, Vec3(-0.6f, 2.2f, -0.6f), Vec3(0, 0.2f, 0.2f));
    ExpectMatchesGolden(Step(), "light_spot");
}

// Over stripes, left to right: opaque (alpha ignored), cut out below one half, alpha blended,
// added. Each quad's texture fades from transparent at its bottom to solid at its top.
TEST_F(GoldenLook, AlphaModes) {
    LookFrom(Vec3(0, 0, -5), Vec3(0));
    Texture2D stripes(8, 8, TextureFormat::RGBA32, false, "stripes");
    stripes.filterMode = FilterMode::Point;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            stripes.SetPixel(x, y, x % 2 ? Color(0.9f, 0.9f, 0.9f, 1) : Color(0.1f, 0.3f, 0.6f, 1));
    stripes.Apply();
    Material* back = MakeMaterial("Unlit/Texture");
    back->set_mainTexture(&stripes);
    MakeQuad("back", back, Vec3(0, 0, 1), Vec3(6, 3, 1));
    Texture2D fade(4, 8, TextureFormat::RGBA32, false, "fade");
    // Alpha climbs with the row from 0.0625 to 0.9375. Row 3 has 0.4375 and row 4 has 0.5625, so a
    // cut at one half falls in the middle of the quad.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) fade.SetPixel(x, y, Color(1, 0.45f, 0.1f, (y + 0.5f) / 8));
    fade.Apply();
    struct Mode {
        const char* shader;
        float mode;
    };
    // A mode of -1 marks a shader that is left without a _Mode value, as the additive look comes
    // from the shader alone.
    const Mode modes[] = {{"Standard", 0}, {"Standard", 1}, {"Standard", 2}, {"Unlit/Additive", -1}};
    for (int i = 0; i < 4; ++i) {
        Material* m = MakeMaterial(modes[i].shader, Colors::white);
        m->set_mainTexture(&fade);
        if (modes[i].mode >= 0) m->SetFloat("_Mode", modes[i].mode);
        // The queue is set here next to _Mode, since the test gives each material both: cut-out
        // and blended quads leave the default queue.
        if (modes[i].mode == 1) m->set_renderQueue(RenderQueue::AlphaTest);
        if (modes[i].mode == 2) m->set_renderQueue(RenderQueue::Transparent);
        // Centres fall at -2.25, -0.75, 0.75 and 2.25. At 1.2 wide the quads leave gaps of 0.3 and
        // reach 2.85 either side, within the backdrop's 3, so stripes show between them.
        MakeQuad("mode", m, Vec3(-2.25f + 1.5f * i, 0, 0), Vec3(1.2f, 2, 1));
    }
    ExpectMatchesGolden(Step(), "alpha_modes");
}

// A selectable item's outline: a band around its silhouette, whatever stands in front.
TEST_F(GoldenLook, Outline) {
    LookFrom(Vec3(1.6f, 1.4f, -2.2f), Vec3(0, 0.3f, 0));
    auto* cube = Primitives::CreatePrimitive(PrimitiveType::Cube);
    cube->transform()->set_position(Vec3(0, 0.4f, 0));
    cube->transform()->set_eulerAngles(Vec3(0, 25, 0));
    Material* outline = MakeMaterial("Outline/Silhouette");
    outline->SetColor("_OutlineColor", Color(1, 0.85f, 0.2f, 1));
    // The width scales with the height of the view: 60 * 64 / 720 = 5.3 pixels here. A thinner
    // band would be hard to judge in so small a frame.
    outline->SetFloat("_OutlineWidth", 60);  // pixels of a 720-line view: 5 of these 64
    // One renderer draws the cube with both materials, so the outline follows the same mesh and
    // transform as the surface.
    cube->GetComponent<MeshRenderer>()->set_sharedMaterials(
        {MakeMaterial("Standard", Color(0.3f, 0.6f, 1, 1)), outline});
    ExpectMatchesGolden(Step(), "outline");
}

TEST_F(GoldenLook, ContactShadowUnderAModelOnThePage) {
    LookFrom(Vec3(0.9f, 1.0f, -1.2f), Vec3(0, 0.3f, 0));
    // The page is unlit and the test adds no light, so darkening on the page has to come from the
    // contact shadow.
    auto* page = MakeQuad("page", MakeMaterial("Unlit/Color", Color(0.95f, 0.93f, 0.88f, 1)), Vec3(0),
                          Vec3(2.4f, 2.4f, 1));
    page->transform()->set_eulerAngles(Vec3(90, 0, 0));
    SceneObject* volcano = Model("volcano.glb");
    // Holds the model still, so that its shadow has the same outline on each run.
    volcano->GetComponent<Animation>()->Stop();
    volcano->AddComponent<ContactShadow>();
    ExpectMatchesGolden(Step(), "contact_shadow");
}

}  // namespace
}  // namespace arbook
