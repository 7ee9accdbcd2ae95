/*
 * Checks how a CameraDevice starts, stops, reads frames and zooms, using a source that delivers
 * one fixed image.
 */
#include <gtest/gtest.h>

#include "FixedCameraSource.h"
#include "platform/core/Log.h"
#include "platform/tracker/CameraDevice.h"

using namespace arbook;

namespace {
// Blue holds the column and green the row, so a pixel tells where it came from. Both sides stay
// below 256, so no value wraps around.
cv::Mat Gradient() {
    cv::Mat m(120, 160, CV_8UC3);
    for (int y = 0; y < m.rows; ++y)
        for (int x = 0; x < m.cols; ++x) m.at<cv::Vec3b>(y, x) = cv::Vec3b(uchar(x), uchar(y), 0);
    return m;
}
}  // namespace

TEST(CameraDevice, DeliversFramesOnlyWhileRunning) {
    CameraDevice device(std::make_unique<test::FixedCameraSource>(Gradient()));
    device.Refresh();
    EXPECT_FALSE(device.hasNewFrame());
    ASSERT_TRUE(device.Start());
    device.Refresh();
    EXPECT_TRUE(device.hasNewFrame());
    EXPECT_EQ(device.currentFrame().index, 0);
    device.Stop();
    device.Refresh();
    EXPECT_FALSE(device.hasNewFrame());
    // Refreshing before Start and after Stop read nothing, so one frame is the total.
    EXPECT_EQ(device.framesRead(), 1);
}

TEST(CameraDevice, SourceThatCannotOpenIsReportedAndTheDeviceStaysStopped) {
    LogCapture log;
    // The second argument makes the source refuse to open.
    CameraDevice device(std::make_unique<test::FixedCameraSource>(Gradient(), false));
    EXPECT_FALSE(device.Start());
    EXPECT_FALSE(device.isRunning());
    EXPECT_TRUE(log.Contains("Camera fixed cannot be opened: no such device"));
}

TEST(CameraDevice, DigitalZoomIsClampedAndMagnifiesTheCentre) {
    CameraDevice device(std::make_unique<test::FixedCameraSource>(Gradient()));
    device.Start();
    EXPECT_EQ(device.maxZoom(), CameraDevice::kDigitalMaxZoom);
    device.SetZoom(-3);
    EXPECT_EQ(device.zoom(), 0);
    device.SetZoom(1000);
    EXPECT_EQ(device.zoom(), device.maxZoom());
    device.SetZoom(10);  // 2x
    device.Refresh();
    const CameraFrame& f = device.currentFrame();
    EXPECT_EQ(f.image.size(), cv::Size(160, 120));
    // The left edge now shows what was a quarter of the way in.
    EXPECT_NEAR(f.image.at<cv::Vec3b>(60, 0)[0], 40, 1);
    // Magnified pixels need a focal length scaled by the same factor, or projections would no
    // longer match the image.
    EXPECT_NEAR(f.intrinsics.fx, 2 * device.source()->intrinsics().fx, 1e-9);
}
