/*
 * Checks copying a packaged file to the same relative path under persistent data, with a callback
 * that receives the path of the copy. A missing file gives false, a log entry naming it, no
 * callback and no file. The fixture builds a folder tree named by process id, so parallel runs
 * stay apart, and points both application paths into it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/tracker/PackagedFiles.h"

using namespace arbook;
namespace fs = std::filesystem;

class PackagedFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("arbook_packaged_" + std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run may have this name; clearing
        // it keeps an old copy from passing as a new one.
        fs::remove_all(root);
        fs::create_directories(root / "packaged/Vuforia");
        std::ofstream(root / "packaged/Vuforia/Book.dat") << "payload";
        Application::set_streamingAssetsPath((root / "packaged").string());
        Application::set_persistentDataPath((root / "persistent").string());
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(PackagedFilesTest, CopyOutWritesTheFileUnderPersistentDataAndCallsBackWithItsPath) {
    std::string copied;
    ASSERT_TRUE(PackagedFiles::CopyOut("Vuforia/Book.dat", [&](const std::string& p) { copied = p; }));
    EXPECT_EQ(copied, (root / "persistent/Vuforia/Book.dat").string());
    std::stringstream text;
    text << std::ifstream(copied).rdbuf();
    EXPECT_EQ(text.str(), "payload");
}

TEST_F(PackagedFilesTest, MissingPackagedFileIsLoggedAndNotCalledBack) {
    LogCapture log;
    bool called = false;
    EXPECT_FALSE(PackagedFiles::CopyOut("Vuforia/None.dat", [&](const std::string&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.ContainsSubstring("Vuforia/None.dat"));
    EXPECT_FALSE(fs::exists(root / "persistent/Vuforia/None.dat"));
}
