/*
 * Checks how pinhole camera parameters are read from an OpenCV calibration file, turned into a
 * projection matrix, and rescaled for zoom and resizing. The projection test works out the
 * expected pixel from the pinhole formula itself, so the matrix is held against a separate
 * calculation. The loading test needs sample data on the machine and is skipped without it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/tracker/CameraIntrinsics.h"

using namespace arbook;

namespace {
const std::string kCalibration = "/usr/share/doc/opencv-doc/examples/data/left_intrinsics.yml";

std::string WriteTemp(const std::string& name, const std::string& text) {
    auto path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path) << text;
    return path;
}
}  // namespace

TEST(CameraIntrinsics, LoadsAnOpenCvCalibrationFile) {
    if (!std::filesystem::exists(kCalibration)) GTEST_SKIP() << "opencv-doc sample data not installed";
    auto k = CameraIntrinsics::Load(kCalibration);
    EXPECT_EQ(k.width, 640);
    EXPECT_EQ(k.height, 480);
    EXPECT_NEAR(k.fx, 535.9157, 1e-3);
    EXPECT_NEAR(k.cy, 235.5708, 1e-3);
    ASSERT_EQ(k.distortion.size(), 5u);
    EXPECT_NEAR(k.distortion[0], -0.26637, 1e-4);
}

TEST(CameraIntrinsics, BadCalibrationNamesTheFileAndField) {
    // The image size is complete, so the absent matrix is the fault the message has to name.
    auto path = WriteTemp("arbook_bad_intrinsics.yml", "%YAML:1.0\n---\nimage_width: 640\nimage_height: 480\n");
    try {
        CameraIntrinsics::Load(path);
        FAIL() << "loaded a file without a camera matrix";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), path + ": camera_matrix: missing");
    }
}

TEST(CameraIntrinsics, ProjectionPutsPointsOnTheirPixels) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, 45);
    // Moving the principal point off the image centre makes the projection lopsided, so a wrong
    // sign on either axis shows up in the pixel.
    k.cx = 300;
    k.cy = 250;
    Mat4 p = k.ProjectionMatrix(0.05f, 100.0f);
    // Engine camera space: y up. OpenCV pixel: v down.
    Vec3 point(0.2f, 0.1f, 2.0f);
    Vec4 clip = p * Vec4(point, 1.0f);
    // Clip x from -1 to 1 spans the outer edges of the image while pixel centres lie on whole
    // numbers, hence the half pixel: x = 0 gives 0.5 * 640 - 0.5 = 319.5.
    double u = (clip.x / clip.w + 1.0) * 0.5 * k.width - 0.5;
    double v = (1.0 - clip.y / clip.w) * 0.5 * k.height - 0.5;
    EXPECT_NEAR(u, k.fx * 0.2 / 2.0 + k.cx, 1e-3);
    EXPECT_NEAR(v, k.cy - k.fy * 0.1 / 2.0, 1e-3);
    EXPECT_NEAR(k.VerticalFieldOfView(), 45.0, 1e-9);
}

TEST(CameraIntrinsics, DigitalZoomScalesFocalLengthAboutTheCentre) {
    CameraIntrinsics k = CameraIntrinsics::FromFieldOfView(640, 480, 60);
    CameraIntrinsics z = k.Zoomed(2.0);
    EXPECT_DOUBLE_EQ(z.fx, 2 * k.fx);
    EXPECT_DOUBLE_EQ(z.cx, k.cx);
    CameraIntrinsics half = k.Resized(320, 240);
    EXPECT_DOUBLE_EQ(half.fy, k.fy / 2);
}
