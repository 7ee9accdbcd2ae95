/*
 * Checks that ReadInputFile refuses anything but a regular file within a size limit, and reads one
 * that just fits. Each refused case makes its own path inside a ScratchDir or names a device, and
 * the returned text must match exactly; an empty text means success.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/core/InputFile.h"
#include "support/ScratchDir.h"

using namespace arbook;
using arbook::testing::ScratchDir;

namespace {

// `make` runs inside the test, once the folder exists.
struct Refused {
    const char* name;
    std::function<std::string(const ScratchDir&)> make;  // the path to read
    const char* problem;
};

// GoogleTest finds this by its name and prints the case's label instead of its raw bytes.
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class InputFileRefuses : public ::testing::TestWithParam<Refused> {};

// Each returns at once: none of these may block, read without end or fill the memory.
TEST_P(InputFileRefuses, WhatIsNotARegularFileWithinTheLimit) {
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    // A refusal must leave the caller's string as it was, so it starts with known text.
    std::string out = "untouched";
    EXPECT_EQ(ReadInputFile(path, 1024, out), GetParam().problem);
    EXPECT_EQ(out, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InputFileRefuses,
    ::testing::Values(Refused{"Fifo",
                              [](const ScratchDir& d) {
                                  ::mkfifo(d.File("pipe").c_str(), 0600);
                                  return d.File("pipe");
                              },
                              "not a regular file"},
                      Refused{"EndlessDevice", [](const ScratchDir&) { return std::string("/dev/zero"); },
                              "not a regular file"},
                      Refused{"Folder", [](const ScratchDir& d) { return d.path(); }, "not a regular file"},
                      Refused{"Missing", [](const ScratchDir& d) { return d.File("none"); }, "no such file"},
                      Refused{"LargerThanTheLimit",
                              [](const ScratchDir& d) {
                                  std::string f = d.Write("big", "");
                                  // One byte over the limit of 1024, set by resizing rather than
                                  // by writing the data.
                                  std::filesystem::resize_file(f, 1025);
                                  return f;
                              },
                              "larger than the 1 KiB limit for this kind of file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFile, ReadsARegularFileUpToTheLimitWithRoomPastItsEnd) {
    ScratchDir dir;
    // Exactly the limit, which must still be accepted.
    std::string text(1024, 'x');
    std::string out;
    EXPECT_EQ(ReadInputFile(dir.Write("f", text), 1024, out, 64), "");
    EXPECT_EQ(out, text);
    // The last argument asks for spare capacity beyond the text, without changing its size.
    EXPECT_GE(out.capacity(), text.size() + 64);
}

}  // namespace
