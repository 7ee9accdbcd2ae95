/*
 * Requests files by plain path and by file URL and checks that the bytes, or an error describing
 * the failure, arrive with the next engine frame and not during the call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/device/FileRequest.h"
#include "support/ScratchDir.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

TEST(FileRequest, ReadsAPackagedFileByPathOrFileUrlAndNamesWhatItCannotRead) {
    arbook::testing::ScratchDir dir;
    // The explicit length of 3 keeps the zero byte, where the literal alone would end after "a".
    // The temporary stream closes at the end of the statement, so the data is on disk before any
    // request.
    std::ofstream(dir.File("data.dat"), std::ios::binary) << std::string("a\0b", 3);
    fs::create_directories(dir.File("folder"));
    struct Case {
        std::string url;
        std::string error;  // a fragment, empty when read
    };
    const std::string p = dir.path();
    const Case cases[] = {
        {p + "/data.dat", ""},
        {"file://" + p + "/data.dat", ""},
        {p + "/missing.dat", p + "/missing.dat: no such file"},
        {p + "/folder", "not a regular file"},
        {"https://example.com/data.dat", "only files"},
    };
    Engine engine;
    for (const Case& c : cases) {
        auto r = FileRequest::Get(c.url);
        EXPECT_FALSE(r->isDone()) << c.url << ": delivered with the frame's completions";
        // One frame is enough to deliver either result, including failures.
        engine.Step(1.0 / 60);
        ASSERT_TRUE(r->isDone()) << c.url;
        if (c.error.empty()) {
            EXPECT_EQ(r->error(), "") << c.url;
            EXPECT_EQ(r->bytes(), std::string("a\0b", 3));
        } else {
            EXPECT_NE(r->error().find(c.error), std::string::npos) << c.url << ": " << r->error();
            EXPECT_TRUE(r->bytes().empty());
        }
    }
}

}  // namespace
