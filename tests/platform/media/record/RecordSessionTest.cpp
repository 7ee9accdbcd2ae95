/*
 * Feeds a RecordSession frames of a known picture and reads back what lands in a scratch folder.
 * The target picks the output: a path ending in a slash gives numbered PNGs, an .mp4 name gives a
 * video, and no target leaves just the screenshots asked for. A run asks WantsFrame, hands the
 * picture to OnFrame and closes the output with Finish.
 */
#include "platform/media/record/RecordSession.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "RecordFixtures.h"
#include "platform/core/Log.h"
#include "platform/media/record/PngSequenceWriter.h"

namespace arbook {
namespace {

using test::DecodeVideo;
using arbook::testing::ScratchDir;
using test::SplitFrame;

TEST(RecordSession, FolderTargetWritesNumberedPngsTopDown) {
    ScratchDir dir;
    const std::string folder = dir.File("frames") + "/";
    SplitFrame frame(8, 6);
    RecordSession session({.target = folder, .progress = false}, 8, 6);
    for (int f = 1; f <= 3; ++f) {
        ASSERT_TRUE(session.WantsFrame(f));
        session.OnFrame(f, frame.view());
    }
    session.Finish();
    EXPECT_FALSE(session.WantsFrame(4));
    // Engine frames count from 1 but files from 0, so frames 1 to 3 are files 0 to 2 and file 3
    // must not exist.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::filesystem::exists(folder + PngSequenceWriter::FileName(i))) << i;
    EXPECT_FALSE(std::filesystem::exists(folder + PngSequenceWriter::FileName(3)));
    int w = 0, h = 0, n = 0;
    uint8_t* px = stbi_load((folder + "frame_000000.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[0], 230);                       // first row of the file is the top: red
    // Row 5 of an 8 pixel wide picture starts at byte 5 * 8 * 4 = 160, and + 2 is its blue
    // channel.
    EXPECT_EQ(px[(5 * 8) * 4 + 2], 230);         // last row is the bottom: blue
    stbi_image_free(px);
}

TEST(RecordSession, VideoTargetHoldsEveryFrame) {
    ScratchDir dir;
    const std::string file = dir.File("out/demo.mp4");  // the folder is made
    SplitFrame frame(32, 32);
    LogCapture log;
    {
        RecordSession session({.target = file, .progress = false}, 32, 32);
        for (int f = 1; f <= 5; ++f) session.OnFrame(f, frame.view());
        session.Finish();
    }
    EXPECT_EQ(DecodeVideo(file).frames, 5);
    EXPECT_TRUE(log.Contains("Recorded 5 frames to " + file + " (H.264)"));
}

TEST(RecordSession, ScreenshotIsTakenOnlyAtItsFrame) {
    ScratchDir dir;
    const std::string shot = dir.File("shots/at2.png");
    RecordSession session({.screenshots = {{2, shot}}}, 8, 6);
    EXPECT_FALSE(session.WantsFrame(1));
    EXPECT_TRUE(session.WantsFrame(2));
    EXPECT_FALSE(session.WantsFrame(3));
    SplitFrame frame(8, 6);
    // A frame nobody wanted may still be handed over; it must not trigger the screenshot.
    session.OnFrame(1, frame.view());
    EXPECT_FALSE(std::filesystem::exists(shot));
    session.OnFrame(2, frame.view());
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace arbook
