/*
 * Checks that JsonLinesLogSink writes one JSON object per line, with times rounded to six
 * decimals.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/Log.h"
#include "support/ScratchDir.h"

namespace arbook {
namespace {

TEST(JsonLinesLogSink, TimesAreWrittenWithoutTheFloatingPointNoiseOfSummedFrames) {
    testing::ScratchDir dir;
    const std::string path = dir.File("log.jsonl");
    double summed = 0;
    for (int i = 0; i < 930; ++i) summed += 1.0 / 60.0;  // 15.50000000000035 after 930 frames
    ASSERT_NE(summed, 15.5);
    {
        // The inner block destroys the sink before the file is read, so no buffered line can be
        // missed.
        JsonLinesLogSink sink(path);
        sink.Write(LogEntry{LogLevel::Info, "frame", 930, summed});
        sink.Write(LogEntry{LogLevel::Warning, "late", 931, 15.5166666666});
    }
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // The closing brace in the pattern proves that no digits follow 15.5.
    EXPECT_NE(first.find("\"time\":15.5}"), std::string::npos) << first;
    EXPECT_EQ(nlohmann::json::parse(second)["time"].get<double>(), 15.516667) << second;
}

}  // namespace
}  // namespace arbook
