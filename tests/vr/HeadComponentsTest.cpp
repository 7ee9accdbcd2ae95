/*
 * Exercises two small head components on bare scene objects, with no headset scene around them.
 * One eases an object towards another's pose over several frames, and the other holds a camera at
 * its parent's origin. Engine steps of a sixtieth of a second drive both, so the expected
 * positions can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "vr/FollowHead.h"
#include "vr/OrientCamera.h"

using namespace arbook;

namespace {

TEST(FollowHead, ClosesAFractionOfTheWayEachFrameUntilToldToStop) {
    Engine engine;
    engine.CreateScene("VR");
    SceneObject* head = SceneObject::Create("Head");
    head->transform()->set_position(Vec3(0, 0, 6));
    head->transform()->set_rotation(Quat::Euler(0, 90, 0));
    SceneObject* body = SceneObject::Create("Follower");
    body->SetActive(false);
    auto* follow = body->AddComponent<FollowHead>();
    follow->followTransform = head->transform();
    // 30 / 60 = 0.5 of the remaining way per frame, so z goes 0, 3, 4.5 on the way to 6. The
    // rotation has a quarter of its 90 degrees left after two frames, 22.5.
    follow->smoothPosition = 30;  // half the way at 60 frames a second
    follow->smoothRotation = 30;
    body->SetActive(true);
    engine.Step(1.0 / 60);
    EXPECT_NEAR(body->transform()->position().z, 3.0f, 1e-4f);
    engine.Step(1.0 / 60);
    EXPECT_NEAR(body->transform()->position().z, 4.5f, 1e-4f);
    EXPECT_NEAR(Quat::Angle(body->transform()->rotation(), head->transform()->rotation()), 90.0f * 0.25f,
                0.01f);
    follow->smoothFollow = false;
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    EXPECT_NEAR(body->transform()->position().z, 4.5f, 1e-4f) << "the routine ended";
}

TEST(OrientCamera, CancelsThePositionalOffsetAfterTheFramesUpdates) {
    Engine engine;
    engine.CreateScene("VR");
    SceneObject* rig = SceneObject::Create("Rig");
    rig->transform()->set_position(Vec3(5, 0, 0));
    SceneObject* cam = SceneObject::Create("Camera", rig->transform());
    cam->AddComponent<OrientCamera>();
    // An offset such as head tracking would add. After the step the camera must sit exactly at the
    // rig, x = 5.
    cam->transform()->set_localPosition(Vec3(0.1f, 1.7f, 0));
    engine.Step(1.0 / 60);
    EXPECT_EQ(cam->transform()->localPosition(), Vec3(0));
    EXPECT_EQ(cam->transform()->position(), Vec3(5, 0, 0));
}

}  // namespace
