/*
 * Checks that a video file can serve as a camera, with frames numbered from 0, rising timestamps,
 * intrinsics that fit the image and no true pose. Files that are missing or are not videos fail in
 * Open() with a message naming them. The reading test is skipped where the sample clip is not
 * installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/tracker/camera/VideoFileSource.h"

using namespace arbook;

TEST(VideoFileSource, ReadsFramesInOrderWithIntrinsicsOfTheirSize) {
    const std::string clip = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";
    if (!std::filesystem::exists(clip)) GTEST_SKIP() << "opencv-doc sample data not installed";
    VideoFileSource source(clip);
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    CameraFrame a, b;
    ASSERT_TRUE(source.Read(a));
    ASSERT_TRUE(source.Read(b));
    EXPECT_EQ(a.index, 0);
    EXPECT_EQ(b.index, 1);
    EXPECT_GT(b.timestamp, a.timestamp);
    EXPECT_EQ(a.intrinsics.width, a.image.cols);
    EXPECT_EQ(a.intrinsics.height, a.image.rows);
    EXPECT_FALSE(a.hasTruth);
}

TEST(VideoFileSource, MissingOrUnreadableFilesAreNamed) {
    std::string error;
    VideoFileSource missing("/none/clip.mp4");
    EXPECT_FALSE(missing.Open(error));
    EXPECT_EQ(error, "/none/clip.mp4: no such file");
    // This file exists, so the failure has to come from trying to decode it and not from the test
    // for a missing file.
    const std::string notVideo = std::string(ARBOOK_SOURCE_DIR) + "/content/demo/camera/demo_path.json";
    VideoFileSource text(notVideo);
    EXPECT_FALSE(text.Open(error));
    EXPECT_EQ(error, notVideo + ": cannot be read as a video");
}
