// Whole frames compared with reference images in golden/. scripts/refresh_golden.sh rewrites the
// references (after a deliberate change of look); a mismatch leaves the frame it got in the build
// folder for a look.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>

#include "GlesFixture.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture2D.h"

namespace arbook {
namespace {

using test::Frame;

// llvmpipe is exact from run to run; other Mesa versions round a little differently.
constexpr int kChannelTolerance = 6;
constexpr double kMaxDifferentShare = 0.005;

std::vector<uint8_t> TopDown(const Frame& f) {
    std::vector<uint8_t> out(f.rgba.size());
    const size_t row = static_cast<size_t>(f.width) * 4;
    for (int y = 0; y < f.height; ++y) std::copy_n(&f.rgba[row * (f.height - 1 - y)], row, &out[row * y]);
    return out;
}

void ExpectMatchesGolden(const Frame& f, const std::string& name) {
    const std::string golden = std::string(ARBOOK_SOURCE_DIR) + "/tests/platform/render/gles/golden/" + name + ".png";
    const auto pixels = TopDown(f);
    if (std::getenv("ARBOOK_REFRESH_GOLDEN")) {
        ASSERT_TRUE(stbi_write_png(golden.c_str(), f.width, f.height, 4, pixels.data(), f.width * 4)) << golden;
        return;
    }
    int w = 0, h = 0, n = 0;
    uint8_t* ref = stbi_load(golden.c_str(), &w, &h, &n, 4);
    ASSERT_NE(ref, nullptr) << golden << " is missing; run scripts/refresh_golden.sh";
    ASSERT_EQ(w, f.width);
    ASSERT_EQ(h, f.height);
    size_t different = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        for (int c = 0; c < 4; ++c)
            if (std::abs(int(pixels[i + c]) - int(ref[i + c])) > kChannelTolerance) {
                ++different;
                break;
            }
    stbi_image_free(ref);
    const double share = double(different) / (f.width * f.height);
    if (share > kMaxDifferentShare) {
        const std::string got = std::string(ARBOOK_BINARY_DIR) + "/golden-actual/" + name + ".png";
        std::filesystem::create_directories(std::filesystem::path(got).parent_path());
        stbi_write_png(got.c_str(), f.width, f.height, 4, pixels.data(), f.width * 4);
        ADD_FAILURE() << different << " pixels differ from " << golden << "; the frame is in " << got;
    }
}

class GoldenFrame : public test::GlesFixture {};

TEST_F(GoldenFrame, PageWithModelPanelAndLabel) {
    Camera* cam = MakeCamera("Main Camera", Vec3(0, 2.5f, -4), Color(0.2f, 0.3f, 0.45f, 1));
    cam->transform()->set_eulerAngles(Vec3(30, 0, 0));
    Texture2D checker(8, 8, TextureFormat::RGBA32, false, "checker");
    checker.filterMode = FilterMode::Point;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checker.SetPixel(x, y, (x + y) % 2 ? Color(0.9f, 0.9f, 0.8f, 1) : Color(0.3f, 0.6f, 0.3f, 1));
    checker.Apply();
    Material* page = MakeMaterial("Unlit/Texture");
    page->set_mainTexture(&checker);
    auto* p = MakeQuad("page", page, Vec3(0), Vec3(3, 4, 1));
    p->transform()->set_eulerAngles(Vec3(90, 0, 0));
    auto* cube = Primitives::CreatePrimitive(PrimitiveType::Cube);
    cube->transform()->set_position(Vec3(-0.5f, 0.5f, 0.5f));
    cube->transform()->set_eulerAngles(Vec3(0, 30, 0));
    cube->GetComponent<MeshRenderer>()->set_sharedMaterial(MakeMaterial("Standard", Color(1, 0.5f, 0.2f, 1)));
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

}  // namespace
}  // namespace arbook
