/*
 * Steps the engine once with quads, lights and a camera placed by hand, then reads from the null
 * device what the view would draw. The cases cover which renderers are left out, the order of
 * opaque and transparent items, items made from extra material slots, and which lights a view
 * carries.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderSettings.h"

using namespace arbook;

namespace {

class RenderSystemTest : public arbook::testing::RenderFixture {
protected:
    MeshRenderer* Quad(const char* name, Vec3 position, Material* material, int layer = 0) {
        SceneObject* o = Primitives::CreatePrimitive(PrimitiveType::Quad);
        o->set_name(name);
        o->set_layer(layer);
        o->transform()->set_position(position);
        auto* r = o->GetComponent<MeshRenderer>();
        r->set_sharedMaterial(material);
        return r;
    }
    // Gives the names in draw order from the latest view. There is no view to read until a camera
    // exists and the engine has stepped.
    std::vector<std::string> Drawn() const {
        std::vector<std::string> names;
        for (auto& item : device->views().back().items) names.push_back(item.renderer->sceneObject()->name());
        return names;
    }
    // The shaders decide the group: Standard draws as opaque, Unlit/Transparent as transparent.
    Material opaque{"Standard", "Opaque"};
    Material glass{"Unlit/Transparent", "Glass"};
};

TEST_F(RenderSystemTest, ViewHoldsVisibleRenderersOpaqueNearFirstThenTransparentFarFirst) {
    // Inverting 1 << 9 leaves every layer visible except 9, the one `hiddenLayer` is put on.
    MakeCamera("cam")->cullingMask = ~(1 << 9);
    Quad("farGlass", Vec3(0, 0, 20), &glass);
    Quad("farWall", Vec3(0, 0, 15), &opaque);
    Quad("nearGlass", Vec3(0, 0, 4), &glass);
    Quad("nearWall", Vec3(0, 0, 6), &opaque);
    Quad("hiddenLayer", Vec3(0, 0, 5), &opaque, 9);
    Quad("behind", Vec3(0, 0, -5), &opaque);
    Quad("beyondFar", Vec3(0, 0, 2000), &opaque);
    Quad("offToTheSide", Vec3(100, 0, 5), &opaque);
    Quad("shadowOnly", Vec3(0, 0, 7), &opaque)->shadowCastingMode = ShadowCastingMode::ShadowsOnly;
    Quad("disabled", Vec3(0, 0, 8), &opaque)->set_enabled(false);
    engine.Step(1.0 / 60);
    // Six of the ten quads drop out, each for its own reason. The opaque ones left stand at 6 and
    // 15 and come nearest first; the glass ones at 20 and 4 follow farthest first, so that the
    // nearer blends over the farther.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"nearWall", "farWall", "farGlass", "nearGlass"}));
}

TEST_F(RenderSystemTest, EveryMaterialSlotDrawsAndExtraSlotsRepeatTheLastSubmesh) {
    MakeCamera("cam");
    MeshRenderer* r = Quad("twoPass", Vec3(0, 0, 5), &opaque);
    r->set_sharedMaterials({&opaque, &glass});
    engine.Step(1.0 / 60);
    const auto& items = device->views().back().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].material, &opaque);
    EXPECT_EQ(items[1].material, &glass);
    // A quad has one submesh, so the second material has none of its own and draws submesh 0
    // again.
    EXPECT_EQ(items[1].subMesh, 0);
    EXPECT_EQ(items[0].mesh, Primitives::SharedMesh(PrimitiveType::Quad)->gpuHandle());
}

TEST_F(RenderSystemTest, OpaqueDrawsSharingAMaterialFollowEachOtherNearFirst) {
    MakeCamera("cam");
    Material other{"Standard", "Other"};
    Quad("a far", Vec3(0, 0, 12), &opaque);
    Quad("b", Vec3(0, 0, 8), &other);
    Quad("a near", Vec3(0, 0, 10), &opaque);
    Quad("b near", Vec3(0, 0, 5), &other);
    engine.Step(1.0 / 60);
    // By distance alone the order would be 5, 8, 10, 12, mixing no materials but starting with "b
    // near". Here the material's group counts first and distance only sorts within it, so 10 and
    // 12 come before 5 and 8.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"a near", "a far", "b near", "b"}));
}

TEST_F(RenderSystemTest, ViewsCarryTheStrongestLightsSunsFirstAndADefaultSunWithoutAny) {
    MakeCamera("cam");
    // This first step runs before a light exists, which is what brings in the default sun.
    engine.Step(1.0 / 60);
    ASSERT_EQ(device->views().back().lights.size(), 1u);
    EXPECT_EQ(device->views().back().lights[0].direction, RenderSettings::defaultLightDirection());
    auto light = [&](const char* name, LightType type, float intensity, Vec3 at) {
        auto* l = SceneObject::Create(name)->AddComponent<Light>();
        l->type = type;
        l->intensity = intensity;
        l->transform()->set_position(at);
        return l;
    };
    // Nine lamps with intensities from 1.0 to 1.8, created weakest first, so the expected order
    // cannot come from the order of creation.
    for (int i = 0; i < 9; ++i) light("lamp", LightType::Point, 1 + i * 0.1f, Vec3(0, 0, 5));
    // Its intensity of 5 beats the other lamps, so only its distance can keep it out of the list.
    light("far lamp", LightType::Point, 5, Vec3(0, 0, 500));
    light("sun", LightType::Directional, 0.5f, Vec3(0));
    light("off", LightType::Spot, 0, Vec3(0));
    engine.Step(1.0 / 60);
    const auto& lights = device->views().back().lights;
    // The sun takes the first place despite its intensity of 0.5, and lamps fill the rest: index 1
    // must be 1.8, index 2 must be 1.7, and so on. The spot with intensity 0 gets no place.
    ASSERT_EQ(int(lights.size()), ViewDraw::MaxLights);
    EXPECT_EQ(lights[0].type, LightType::Directional);
    // Then the nearby lamps, strongest first; the far one and the weakest lamps are left out.
    for (size_t i = 1; i < lights.size(); ++i)
        EXPECT_NEAR(lights[i].intensity, 1.8f - 0.1f * float(i - 1), 1e-5f) << i;
}

}  // namespace
