/*
 * Checks that a reported tracking success writes the pose into the transform of the scene object
 * that owns the component, and that a later failure leaves that transform alone.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tracker/ImageTrackable.h"
#include "platform/tracker/Trackable.h"

using namespace arbook;

TEST(ImageTrackable, TrackSuccessMovesItsObjectToThePoseAndTrackFailLeavesItThere) {
    Engine engine;
    engine.CreateScene("AR");
    SceneObject* page = SceneObject::Create("Page1");
    auto* trackable = page->AddComponent<ImageTrackable>();
    Quaternion rotation = Quat::Euler(-80, 20, 5);
    trackable->TrackSuccess("0", "Page1", PoseMatrix(Vec3(0.1f, -0.05f, 0.4f), rotation));
    EXPECT_NEAR(glm::distance(page->transform()->position(), Vec3(0.1f, -0.05f, 0.4f)), 0.0f, 1e-6f);
    // Compared as an angle, because a rotation that went through a matrix can come back as the
    // negated quaternion, which is the same rotation.
    EXPECT_LT(Quat::Angle(page->transform()->rotation(), rotation), 0.01f);
    trackable->TrackFail();
    EXPECT_NEAR(glm::distance(page->transform()->position(), Vec3(0.1f, -0.05f, 0.4f)), 0.0f, 1e-6f);
}
