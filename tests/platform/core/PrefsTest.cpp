/*
 * Checks that Prefs keeps saved values, drops unsaved ones and protects its file when a write or a
 * read fails, and that Random respects its bounds and seed. Prefs and Random are used through
 * static calls, so each test sets up its own state first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"

using namespace arbook;
namespace fs = std::filesystem;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name give every test its own directory, even when several test
        // processes run at once.
        dir = fs::temp_directory_path() / ("arbook-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        Application::set_persistentDataPath(dir.string());
        // Must follow the path change: it replaces whatever an earlier test left in memory with
        // the contents of the new, empty location.
        Prefs::Reload();
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(PrefsTest, ValuesSurviveARestart) {
    Prefs::SetInt("deviceDPI", 401);
    Prefs::SetFloat("volume", 0.25f);
    Prefs::SetString("LastSelectedChild", "child-7");
    ASSERT_TRUE(Prefs::Save());
    // Stands in for a restart by dropping the values in memory and reading the file again.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("deviceDPI"), 401);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("LastSelectedChild"), "child-7");
    EXPECT_TRUE(Prefs::HasKey("volume"));
    EXPECT_EQ(Prefs::GetInt("volume", -1), -1) << "a key read as another type gives the default";
    EXPECT_EQ(Prefs::GetString("missing", "none"), "none");
}

TEST_F(PrefsTest, UnsavedChangesAreLostOnRestart) {
    Prefs::SetInt("a", 1);
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("a", 2);
    // Neither the new value nor the deletion was saved, so the 1 in the file comes back.
    Prefs::DeleteKey("a");
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
}

TEST_F(PrefsTest, AFailedWriteKeepsTheOldFile) {
    Prefs::SetString("k", "old");
    ASSERT_TRUE(Prefs::Save());
    // The temporary file cannot be made when a directory stands in its place.
    fs::create_directories(Prefs::FilePath() + ".tmp");
    Prefs::SetString("k", "new");
    LogCapture log;
    EXPECT_FALSE(Prefs::Save());
    EXPECT_TRUE(log.ContainsSubstring("Could not save preferences"));
    // Memory still holds "new", so only reading the file again shows that the old one survived.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetString("k"), "old");
}

TEST_F(PrefsTest, AnUnreadableFileIsSetAsideNotOverwritten) {
    // SetUp removed the directory, and opening an ofstream does not create one.
    fs::create_directories(dir);
    std::ofstream(Prefs::FilePath()) << "{ not json";
    LogCapture log;
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(fs::exists(Prefs::FilePath() + ".corrupt"));
    EXPECT_EQ(log.Messages(LogLevel::Error).size(), 1u);
}

TEST(Random, RangesFollowTheEngineBounds) {
    Random::InitState(42);
    for (int i = 0; i < 20000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3) << "integer ranges exclude the upper bound";
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    // An empty integer range returns its bound, although the upper bound is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::InitState(42);
    int first = Random::Range(0, 1000);
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000), first) << "a seed repeats the sequence";
}

}  // namespace
