// The components that turn toward the camera.

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "space/BillboardToCamera.h"
#include "space/LookAtCamera.h"
#include "space/LookAtScript.h"
#include "space/billboardBase.h"

namespace arbook {
namespace {

// Sets the camera half a unit beside and a little above its rig, both away from the origin. The
// two positions differ so that a component aiming at the wrong one fails. The camera also has a
// pitch and a yaw, so aiming at it and copying its direction give different results.
class Facing : public ::testing::Test {
protected:
    Facing() {
        Log::SetStderr(false);
        engine.CreateScene("Space");
        rig = SceneObject::Create("Rig");
        rig->transform()->set_position(Vec3(0, 1, -2));
        cam = SceneObject::Create("ARCamera", rig->transform());
        // No test hands the camera to the component under test; each has to find it by itself.
        cam->set_tag("MainCamera");
        cam->AddComponent<Camera>();
        cam->transform()->set_localPosition(Vec3(0.5f, 0.2f, 0));
        cam->transform()->set_eulerAngles(Vec3(10, 25, 0));
    }
    ~Facing() override { Log::SetStderr(true); }
    SceneObject* At(const char* name, Vec3 p) {
        SceneObject* o = SceneObject::Create(name);
        o->transform()->set_position(p);
        return o;
    }
    static float Angle(Vec3 a, Vec3 b) { return Vectors::Angle(a, b); }
    LogCapture log;
    Engine engine;
    SceneObject* rig = nullptr;
    SceneObject* cam = nullptr;
};

// Here the forward axis points from the object to the camera, the reverse of the billboard below.
TEST_F(Facing, LookAtScriptPointsAtTheCamera) {
    SceneObject* o = At("Arrow", Vec3(3, 0, 4));
    o->AddComponent<LookAtScript>();
    engine.Step(1.0 / 60.0);
    EXPECT_LT(Angle(o->transform()->forward(), cam->transform()->position() - o->transform()->position()),
              0.01f);
}

TEST_F(Facing, ABillboardShowsItsFaceToTheCameraWhereverItStands) {
    // The labels pile up in the scene as the loop goes on, which does no harm because each is
    // checked right after its own first frame.
    for (Vec3 p : {Vec3(0), Vec3(3, -1, 4), Vec3(-2, 2, 1)}) {
        SceneObject* o = At("Label", p);
        o->AddComponent<BillboardToCamera>();
        engine.Step(1.0 / 60.0);
        // A quad faces −Z: its forward points away from the viewer, along the line of sight.
        EXPECT_LT(Angle(o->transform()->forward(), p - cam->transform()->position()), 0.05f);
        // The label's up cannot simply equal the camera's, as it has to be at right angles to its
        // own forward. The camera's up is therefore flattened onto the label's plane first, which
        // checks that the label has no roll as the camera sees it.
        EXPECT_LT(Angle(o->transform()->up(),
                        Vectors::ProjectOnPlane(cam->transform()->up(), o->transform()->forward())),
                  0.05f);
    }
}

// The object starts with a roll of 30 degrees that must be gone afterwards. Its yaw has to match
// the camera's 25 degrees, wherever the object stands, so this is not a turn toward the camera's
// position.
TEST_F(Facing, LookAtCameraFacesTheWayTheCameraLooksAndStaysUpright) {
    SceneObject* o = At("Tree", Vec3(1, 0, 3));
    o->transform()->set_eulerAngles(Vec3(0, 0, 30));
    auto* look = o->AddComponent<LookAtCamera>();
    engine.Step(1.0 / 60.0);
    // The test leaves `cam` unset, so a value here shows that the component looked it up.
    ASSERT_TRUE(look->cam);
    EXPECT_NEAR(o->transform()->eulerAngles().y, 25.0f, 0.01f);
    EXPECT_NEAR(o->transform()->localEulerAngles().z, 0.0f, 0.01f);
}

// The target is the camera's parent at (0, 1, -2), not the camera at (0.5, 1.2, -2); the tolerance
// of 0.01 degrees is tight enough to tell them apart.
TEST_F(Facing, BillboardBaseFacesTheCamerasRig) {
    SceneObject* o = At("Sign", Vec3(2, 0, 2));
    o->AddComponent<billboardBase>();
    engine.Step(1.0 / 60.0);
    EXPECT_LT(Angle(o->transform()->forward(), rig->transform()->position() - o->transform()->position()),
              0.01f);
}

}  // namespace
}  // namespace arbook
