/*
 * Checks the soft patch drawn under a model: where it lies, how large it is, how it fades with
 * height and when it is not drawn at all. The fixture's constructor builds a page, a model on it
 * and a cube in the model; each test changes the cube or model, and Drawn() steps one frame and
 * looks for the shadow's item in the latest view.
 */
#include "platform/render/ContactShadow.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace arbook {
namespace {

class ContactShadowTest : public testing::RenderFixture {
protected:
    ContactShadowTest() {
        MakeCamera("cam", Vec3(0, 3, -3))->transform()->LookAt(Vec3(0));
        page = SceneObject::Create(scene, "page");
        page->transform()->set_position(Vec3(0, 0, 0.5f));
        model = SceneObject::Create("model", page->transform());
        cube = Primitives::CreatePrimitive(PrimitiveType::Cube, model->transform());
        cube->transform()->set_localScale(Vec3(0.4f, 0.6f, 0.2f));
        // Half of the 0.6 height is 0.3, so at y = 0.3 the cube's underside rests exactly on the
        // page.
        cube->transform()->set_localPosition(Vec3(0.3f, 0.3f, 0));
        shadow = model->AddComponent<ContactShadow>();
    }
    // The shadow's draw this frame, or null.
    const DrawItem* Drawn() {
        engine.Step(1.0 / 60);
        for (auto& item : device->views().back().items)
            if (item.renderer == shadow) return &item;
        return nullptr;
    }
    SceneObject* page = nullptr;
    SceneObject* model = nullptr;
    SceneObject* cube = nullptr;
    ContactShadow* shadow = nullptr;
};

TEST_F(ContactShadowTest, LiesOnThePageUnderWhatStandsThereAsWideAsItsFootprint) {
    const DrawItem* d = Drawn();
    ASSERT_NE(d, nullptr);
    // The unit quad's corners land on the page under the cube, its footprint times `size`.
    const Mat4& m = d->localToWorld;
    // The quad's own y axis is laid flat on the page, so `top` is compared by length, whichever
    // way it points. Half the footprint is 0.4/2 = 0.2 by 0.4's depth partner 0.2/2 = 0.1, before
    // `size` is applied.
    const Vec3 centre(m * Vec4(0, 0, 0, 1)), right(m * Vec4(0.5f, 0, 0, 1)), top(m * Vec4(0, 0.5f, 0, 1));
    EXPECT_NEAR(centre.x, 0.3f, 1e-4f);
    EXPECT_NEAR(centre.z, 0.5f, 1e-4f);
    EXPECT_GT(centre.y, 0.0f);
    EXPECT_LT(centre.y, 0.01f);
    EXPECT_NEAR(right.x - centre.x, 0.2f * shadow->size, 1e-4f);
    EXPECT_NEAR(glm::length(top - centre), 0.1f * shadow->size, 1e-4f);
    EXPECT_NEAR(d->material->GetColor("_Color").w, shadow->opacity, 1e-5f);
}

TEST_F(ContactShadowTest, FadesAsTheModelRisesAndGoesWithIt) {
    cube->transform()->set_localPosition(Vec3(0.3f, 0.3f + 0.18f, 0));  // half the fade height up
    const DrawItem* d = Drawn();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->material->GetColor("_Color").w, shadow->opacity * 0.5f, 1e-4f);
    // The underside is now at 2 - 0.3 = 1.7, far beyond the fade height, and the shadow must drop
    // out of the draw list rather than be drawn with zero alpha.
    cube->transform()->set_localPosition(Vec3(0.3f, 2, 0));
    EXPECT_EQ(Drawn(), nullptr);
    // Back at rest first, so that the next missing draw can come only from hiding the cube.
    cube->transform()->set_localPosition(Vec3(0.3f, 0.3f, 0));
    cube->SetActive(false);  // the model hidden, as an item is before it is chosen
    EXPECT_EQ(Drawn(), nullptr);
    cube->SetActive(true);
    model->transform()->set_localScale(Vec3(0));  // not grown yet
    EXPECT_EQ(Drawn(), nullptr);
}

}  // namespace
}  // namespace arbook
