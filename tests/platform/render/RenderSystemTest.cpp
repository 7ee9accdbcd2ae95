#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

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
    std::vector<std::string> Drawn() const {
        std::vector<std::string> names;
        for (auto& item : device->views().back().items) names.push_back(item.renderer->sceneObject()->name());
        return names;
    }
    Material opaque{"Standard", "Opaque"};
    Material glass{"Unlit/Transparent", "Glass"};
};

TEST_F(RenderSystemTest, ViewHoldsVisibleRenderersOpaqueNearFirstThenTransparentFarFirst) {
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
    EXPECT_EQ(items[1].subMesh, 0);
    EXPECT_EQ(items[0].mesh, Primitives::SharedMesh(PrimitiveType::Quad)->gpuHandle());
}

}  // namespace
