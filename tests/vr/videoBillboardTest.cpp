/*
 * Steps a scene with a billboard screen and a moving camera, checking after each move that the
 * screen's forward axis points at the camera without roll.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "vr/videoBillboard.h"

using namespace arbook;

namespace {

TEST(videoBillboard, KeepsFacingTheMainCameraUpright) {
    Engine engine;
    engine.CreateScene("Billboard");
    SceneObject* camera = SceneObject::Create("Main Camera");
    camera->set_tag("MainCamera");
    camera->AddComponent<Camera>();
    SceneObject* screen = SceneObject::Create("Screen");
    screen->transform()->set_position(Vec3(0, 1, 5));
    screen->AddComponent<videoBillboard>();
    // Offsets from the screen are (0,0,-5), (4,2,0) and (-2,-1,4): level, above and below, on
    // different sides.
    for (Vec3 at : {Vec3(0, 1, 0), Vec3(4, 3, 5), Vec3(-2, 0, 9)}) {
        camera->transform()->set_position(at);
        // One step per position, so the turn must complete within a single frame.
        engine.Step(1.0 / 60);
        const Vec3 toward = glm::normalize(at - screen->transform()->position());
        // Both vectors are unit length, so 0.9999 allows about 0.8 degrees of error.
        EXPECT_GT(glm::dot(screen->transform()->forward(), toward), 0.9999f);
        // A level right axis still permits pitch, which the raised and lowered cameras need.
        EXPECT_NEAR(screen->transform()->right().y, 0, 1e-5f) << "no roll";
    }
}

}  // namespace
