/*
 * Checks the text of a progress line and how seldom the bar writes to a plain file.
 */
#include "platform/media/record/ProgressBar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace arbook {
namespace {

TEST(ProgressBar, LineShowsTheShareDoneAndTheRate) {
    EXPECT_EQ(ProgressBar::Line("rec", 15, 30, 60.0), "rec [###############---------------] 15/30 frames, 60.0 fps");
    // Past the total the bar stays at its 30 cells while the count is printed as given; a total of
    // 0 leaves out the bar and the total.
    EXPECT_EQ(ProgressBar::Line("rec", 40, 30, 1.25), "rec [##############################] 40/30 frames, 1.2 fps");
    EXPECT_EQ(ProgressBar::Line("rec", 7, 0, 2.0), "rec 7 frames, 2.0 fps");
}

TEST(ProgressBar, IntoALogFileItWritesAboutTenLines) {
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    {
        ProgressBar bar("rec", 100, f);
        for (int i = 1; i <= 100; ++i) bar.Advance(i);
        bar.Done("done");
    }
    // Rewinding also lets the stream change from writing to reading.
    std::rewind(f);
    int lines = 0;
    char buf[256];
    std::string last;
    while (std::fgets(buf, sizeof buf, f)) ++lines, last = buf;
    std::fclose(f);
    EXPECT_EQ(lines, 11);  // 10 %, 20 %, ... 100 %, then the summary
    EXPECT_EQ(last, "done\n");
}

}  // namespace
}  // namespace arbook
