/*
 * Checks how the text values of the size and screenshot flags are parsed, and that malformed ones
 * raise std::invalid_argument with the name of the flag in the message.
 */
#include "platform/media/record/RecordOptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace arbook {
namespace {

TEST(RecordOptions, ParsesSizesAndScreenshotRequests) {
    int w = 0, h = 0;
    RecordOptions::ParseSize("1280x720", w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Only the first colon parts the frame number from the file, so the file name may hold colons
    // of its own.
    auto s = RecordOptions::ParseScreenshot("120:out/shot:1.png");
    EXPECT_EQ(s.frame, 120);
    EXPECT_EQ(s.file, "out/shot:1.png");
}

TEST(RecordOptions, RejectsMalformedValuesWithTheFlagInTheMessage) {
    int w = 0, h = 0;
    for (const char* bad : {"1280", "x720", "1280x", "0x720", "12a0x720", "99999x10", "-5x5"}) {
        try {
            RecordOptions::ParseSize(bad, w, h);
            ADD_FAILURE() << bad << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--size"), std::string::npos);
        }
    }
    for (const char* bad : {"shot.png", "0:shot.png", "12:", ":x.png", "1.5:x.png"}) {
        try {
            RecordOptions::ParseScreenshot(bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("--screenshot-at"), std::string::npos);
        }
    }
    // "1280x" starts with a good width, so this fails if ParseSize stores the width before it has
    // checked the rest.
    EXPECT_EQ(w, 0);
}

}  // namespace
}  // namespace arbook
