/*
 * Checks the black quad that fades the camera's view: which fade factors draw it, what alpha
 * reaches its material, and how it is sized and placed against the near plane. Each test builds a
 * MaskScene, whose constructor already runs one frame, so the mask can be inspected at once.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "tracking/BlackMaskBehaviour.h"

namespace arbook {
namespace {

struct MaskScene {
    MaskScene() {
        engine.CreateScene("AR");
        auto* camObj = SceneObject::Create("ARCamera");
        camObj->set_tag("MainCamera");
        camera = camObj->AddComponent<Camera>();
        camera->nearClipPlane = 0.05f;
        // The quad is a child of the camera, so its local position and scale are measured in
        // camera space.
        SceneObject* quad = Primitives::CreatePrimitive(PrimitiveType::Quad, camObj->transform());
        quad->GetComponent<MeshRenderer>()->set_sharedMaterial(&material);
        mask = quad->AddComponent<BlackMaskBehaviour>();
        engine.Step(1.0 / 60);
    }
    Engine engine;
    Material material{"Unlit/Color"};
    Camera* camera = nullptr;
    BlackMaskBehaviour* mask = nullptr;
};

struct FactorCase {
    const char* name;
    float factor;
    bool drawn;
};

class MaskFactor : public ::testing::TestWithParam<FactorCase> {};

// Both bounds are exclusive: 0.02 and 0.98 hide the quad, while 0.021 draws it. The alpha is
// checked for hidden cases too, so a factor of 3 must give an _Alpha of 1 with the renderer off.
TEST_P(MaskFactor, IsDrawnOnlyStrictlyBetweenNearlyClearAndNearlyOpaque) {
    MaskScene s;
    s.mask->SetFadeFactor(GetParam().factor);
    s.engine.Step(1.0 / 60);
    auto* renderer = s.mask->GetComponent<MeshRenderer>();
    EXPECT_EQ(renderer->enabled(), GetParam().drawn);
    EXPECT_FLOAT_EQ(renderer->material()->GetFloat("_Alpha"), std::clamp(GetParam().factor, 0.0f, 1.0f));
}

// The case name becomes the end of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Factors, MaskFactor,
                         ::testing::Values(FactorCase{"Clear", 0, false},
                                           FactorCase{"AtTheLowBound", 0.02f, false},
                                           FactorCase{"JustAboveTheLowBound", 0.021f, true},
                                           FactorCase{"Half", 0.5f, true},
                                           FactorCase{"AtTheHighBound", 0.98f, false},
                                           FactorCase{"BeyondOpaqueIsClamped", 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlackMaskBehaviour, CoversTheViewJustBeyondTheNearPlaneAndStartsClear) {
    MaskScene s;
    EXPECT_EQ(s.mask->mFadeFactor, 0);
    EXPECT_FALSE(s.mask->GetComponent<MeshRenderer>()->enabled());
    const Mat4 p = s.camera->projectionMatrix();
    // The near plane is at 0.05, so the quad sits at 0.0525. The plane's height is 2 * 0.05 /
    // p[1][1], which makes the expected scale eight times that; the width follows in the same way
    // from p[0][0].
    EXPECT_NEAR(s.mask->transform()->localPosition().z, 1.05f * 0.05f, 1e-6);
    EXPECT_NEAR(s.mask->transform()->localScale().x, 16 * 0.05f / p[0][0], 1e-6);
    EXPECT_NEAR(s.mask->transform()->localScale().y, 16 * 0.05f / p[1][1], 1e-6);
}

TEST(BlackMaskBehaviour, WithoutACameraSaysSoEachFrame) {
    MaskScene s;
    // The capture starts after the fixture's own frame, so the count covers just the two steps
    // below.
    LogCapture log;
    s.mask->cam.reset();
    s.engine.Step(1.0 / 60);
    s.engine.Step(1.0 / 60);
    EXPECT_EQ(log.Count("Vuforia Left eye (Primary) camera not set; please verify your camera rig setup."),
              2);
}

}  // namespace
}  // namespace arbook
