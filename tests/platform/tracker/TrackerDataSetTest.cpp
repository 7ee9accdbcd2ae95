/*
 * Saves tracker data sets, loads them back, and edits the files on disk to see what loading
 * accepts and refuses. A set is a pair of files, an XML list and a binary .dat, and either one
 * leads to the whole set. Refusals come as an exception whose text starts with the path of the
 * file at fault. The edits replace exact pieces of saved XML, so these tests depend on how Save()
 * words it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/tracker/TrackerDataSet.h"
#include "support/ScratchDir.h"

using namespace arbook;
namespace fs = std::filesystem;

TEST(TrackerDataSet, SavedPairLoadsBackFromEitherFile) {
    fs::path dir = fs::temp_directory_path() / ("arbook_dataset_" + std::to_string(::getpid()));
    TrackerDataSet set;
    set.set_name("Book");
    TrackerDataSet::Target t;
    // The name holds characters that are markup in XML, so it comes back whole only if saving
    // escapes them and loading undoes that.
    t.info = {"Page & <1>", "7", 0.21f, 0.297f};
    t.referenceWidth = 420;
    t.referenceHeight = 594;
    TrackerDataSet::Level level;
    level.scale = 0.5f;
    // The second point has a different value in each field, from x = 1 to octave = 6, so fields
    // stored in the wrong order would show when the octave is read back.
    level.keypoints = {cv::KeyPoint(10.25f, 20.5f, 31, 45, 0.01f, 2), cv::KeyPoint(1, 2, 3, 4, 5, 6)};
    // Row i belongs to keypoint i: two points, two rows of 32 bytes.
    level.descriptors = cv::Mat(2, 32, CV_8U);
    cv::randu(level.descriptors, 0, 256);
    t.levels.push_back(level);
    // A scale where the page gives no features (blank, or blurred away) is kept as such.
    TrackerDataSet::Level empty;
    empty.scale = 0.25f;
    t.levels.push_back(empty);
    set.targets().push_back(t);
    set.Save(dir.string());

    for (const char* file : {"Book.xml", "Book.dat"}) {
        TrackerDataSet back = TrackerDataSet::Load((dir / file).string());
        ASSERT_EQ(back.targets().size(), 1u);
        const auto& b = back.targets()[0];
        EXPECT_EQ(back.name(), "Book");
        EXPECT_EQ(b.info.name, "Page & <1>");
        EXPECT_EQ(b.info.id, "7");
        EXPECT_FLOAT_EQ(b.info.height, 0.297f);
        EXPECT_EQ(b.referenceHeight, 594);
        ASSERT_EQ(b.levels.size(), 2u);
        EXPECT_TRUE(b.levels[1].keypoints.empty());
        EXPECT_FLOAT_EQ(b.levels[1].scale, 0.25f);
        EXPECT_EQ(b.levels[0].keypoints[0].pt, cv::Point2f(10.25f, 20.5f));
        EXPECT_EQ(b.levels[0].keypoints[1].octave, 6);
        // The Hamming norm counts differing bits, so 0 means the descriptors came back bit for
        // bit.
        EXPECT_EQ(cv::norm(b.levels[0].descriptors, level.descriptors, cv::NORM_HAMMING), 0);
    }
    EXPECT_FALSE(fs::exists(dir / "Book.dat.tmp"));
    fs::remove_all(dir);
}

namespace {

std::string ReadText(const fs::path& p) {
    // Binary mode here and in WriteText() keeps the .dat bytes exact on platforms where text mode
    // would translate line ends.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary | std::ios::trunc) << s; }

// Changes the first match only. A failed ASSERT returns from this helper and not from the calling
// test, so the test records the failure and carries on with the text unchanged.
void Replace(std::string& s, const std::string& from, const std::string& to) {
    auto at = s.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    s.replace(at, from.size(), to);
}

}  // namespace

TEST(TrackerDataSet, FeatureChannelIsKeptAndVersionOneSetsLoadAsGrey) {
    arbook::testing::ScratchDir scratch;
    const fs::path dir = scratch.path();
    TrackerDataSet set;
    set.set_name("Book");
    TrackerDataSet::Target t;
    // Lines is not what a set without a channel loads as (Grey, further down), so a channel
    // dropped on the way would be noticed.
    t.info = {"coloring", "0", 0.2f, 0.28f, TrackerDataSet::Channel::Lines};
    t.referenceWidth = 48;
    t.referenceHeight = 64;
    set.targets().push_back(t);
    set.Save(dir.string());
    EXPECT_EQ(TrackerDataSet::Load((dir / "Book.xml").string()).targets()[0].info.channel, TrackerDataSet::Channel::Lines);

    // The same pair as the first version wrote it: no <features>, version 1 in both files.
    std::string xml = ReadText(dir / "Book.xml"), dat = ReadText(dir / "Book.dat");
    Replace(xml, "<version>2</version>", "<version>1</version>");
    Replace(xml, "<features>lines</features>", "");
    // Byte 8 holds the version in the .dat, which makes this the binary counterpart of the XML
    // edit above.
    dat[8] = 1;
    WriteText(dir / "Book.xml", xml);
    WriteText(dir / "Book.dat", dat);
    TrackerDataSet old = TrackerDataSet::Load((dir / "Book.xml").string());
    ASSERT_EQ(old.targets().size(), 1u);
    EXPECT_EQ(old.targets()[0].info.name, "coloring");
    EXPECT_EQ(old.targets()[0].info.channel, TrackerDataSet::Channel::Grey);

    // Only the list moves on to 3 while the .dat stays at 1, so the refusal has to come from the
    // version in the list.
    Replace(xml, "<version>1</version>", "<version>3</version>");
    WriteText(dir / "Book.xml", xml);
    try {
        TrackerDataSet::Load((dir / "Book.xml").string());
        FAIL() << "a later version loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), (dir / "Book.xml").string() + ": version 3 is not supported (expected 1 to 2)");
    }
}

namespace {

// One way to damage a saved list. The first occurrence of from becomes to, and problem is the
// expected message starting at the file's name within the folder.
struct BadList {
    const char* name;
    std::string from;  // a part of the list as it was saved...
    std::string to;    // ...and what it becomes
    const char* problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const BadList& c, std::ostream* os) { *os << c.name; }

class TrackerDataLists : public ::testing::TestWithParam<BadList> {};

// A damaged list, or one that names a device, a pipe or a file elsewhere, fails at once with one
// error instead of crashing, reading without end, blocking, or reading what is not its own.
TEST_P(TrackerDataLists, AreRefusedWithOneErrorNamingTheFile) {
    arbook::testing::ScratchDir dir;
    TrackerDataSet set;
    set.set_name("Book");
    TrackerDataSet::Target t;
    t.info = {"Page", "1", 0.2f, 0.3f};
    t.referenceWidth = t.referenceHeight = 8;
    set.targets().push_back(t);
    set.Save(dir.path());
    ::mkfifo(dir.File("pipe").c_str(), 0600);
    std::ifstream in(dir.File("Book.xml"));
    // The extra parentheses keep this from being parsed as the declaration of a function.
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = xml.find(GetParam().from);
    // Without this check, text that is not in the list would make replace() throw out_of_range,
    // which says nothing about the case no longer fitting what Save() writes.
    ASSERT_NE(at, std::string::npos);
    dir.Write("Book.xml", xml.replace(at, GetParam().from.size(), GetParam().to));
    try {
        TrackerDataSet::Load(dir.File("Book.xml"));
        ADD_FAILURE() << "loaded";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), dir.File("") + GetParam().problem);
    }
}

// The NUL case gives its length, 8 characters of "version=" plus 4 NUL bytes, because a plain
// literal would end at the first NUL. The width case looks for 0.2f as it prints in double
// precision, 0.20000000298, and puts in 1e309, past the largest double of about 1.8e308, which the
// size check must not let through as infinity. The pipe is the one the test makes: opening it for
// reading would wait for a writer, so its kind has to be checked first.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TrackerDataLists,
    ::testing::Values(
        BadList{"EndlessDevice", "Book.dat", "/dev/zero",
                "Book.xml: <dataFile> must name a file in the same folder, not a path ('/dev/zero')"},
        BadList{"FileElsewhere", "Book.dat", "../Book.dat",
                "Book.xml: <dataFile> must name a file in the same folder, not a path ('../Book.dat')"},
        BadList{"Fifo", "Book.dat", "pipe", "pipe: not a regular file"},
        // Found by the tracker data fuzzer: OpenCV's reader crashed on it.
        BadList{"NulBytesInTheDeclaration", "version=", std::string("version=\0\0\0\0", 12),
                "Book.xml: not a tracker data set (malformed XML)"},
        BadList{"UnclosedElement", "</targets>", "", "Book.xml: not a tracker data set (malformed XML)"},
        BadList{"WidthPastAFloat", "2.0000000298023224e-01", "1e309",
                "Book.xml: targets[0]: width and height must be positive"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
