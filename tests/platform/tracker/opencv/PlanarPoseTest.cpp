/*
 * Checks the conversion between OpenCV's camera poses and the engine's, in which y points the
 * other way. One test fixes the axis convention with a known pose; the other sends a pose through
 * its homography and back, then projects the page centre by hand.
 */
#include <gtest/gtest.h>

#include "platform/tracker/Trackable.h"
#include "platform/tracker/opencv/PlanarPose.h"

using namespace arbook;

TEST(PlanarPose, AnUprightPageFacingTheCameraHasTheEngineRotationMinusNinetyAboutX) {
    Mat4 pose = PlanarPose::ToEngine(cv::Matx33d::eye(), cv::Vec3d(0.1, 0.2, 0.5));
    Quaternion q = glm::normalize(glm::quat_cast(glm::mat3(pose)));
    EXPECT_LT(Quat::Angle(q, Quat::Euler(-90, 0, 0)), 1e-3f);
    EXPECT_NEAR(glm::distance(Vec3(pose[3]), Vec3(0.1f, -0.2f, 0.5f)), 0.0f, 1e-6f) << "OpenCV's y down is the engine's y up";
    // The page's normal (+Y) looks back at the camera, its top (+Z) points up.
    EXPECT_NEAR(glm::distance(q * Vec3(0, 1, 0), Vec3(0, 0, -1)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(q * Vec3(0, 0, 1), Vec3(0, 1, 0)), 0.0f, 1e-5f);
}

TEST(PlanarPose, PoseFromTheHomographyOfAPoseIsThatPose) {
    PageGeometry page{480, 680, 0.2f, 0.2f * 680 / 480};
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, 50);
    Mat4 truth = PoseMatrix(Vec3(0.03f, -0.02f, 0.4f), Quat::Euler(-70, 15, 5));
    Mat4 pose;
    ASSERT_TRUE(PlanarPose::FromHomography(PlanarPose::HomographyOf(truth, page, k), page, k, pose));
    EXPECT_NEAR(glm::distance(Vec3(pose[3]), Vec3(truth[3])), 0.0f, 1e-5f);
    EXPECT_LT(Quat::Angle(glm::quat_cast(glm::mat3(pose)), glm::quat_cast(glm::mat3(truth))), 0.01f);
    // The page centre lands on the pixel the camera sees it at.
    cv::Matx33d h = PlanarPose::HomographyOf(truth, page, k);
    // Pixel centres run from 0 to 479 and 0 to 679, so the middle is (239.5, 339.5).
    cv::Vec3d c = h * cv::Vec3d(239.5, 339.5, 1);
    EXPECT_NEAR(c[0] / c[2], k.fx * 0.03 / 0.4 + k.cx, 1e-4);
    // The engine's y of -0.02 lies below the optical axis and image rows grow downwards, hence the
    // plus sign.
    EXPECT_NEAR(c[1] / c[2], k.cy + k.fy * 0.02 / 0.4, 1e-4);
}
