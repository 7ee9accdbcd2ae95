// What a new user meets on the command line: bad values, unknown commands, missing displays and
// where the data is kept.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RunArbook.h"

using namespace arbook::testing;
namespace fs = std::filesystem;

namespace {

// Environment variables changed for the programs a test runs, put back afterwards.
class EnvScope {
public:
    // Remembers the current value, then sets the variable, or removes it when given no value. The
    // old value is copied into a string first, because setenv may invalidate the pointer getenv
    // returned.
    void Set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvScope() {
        // Undone in reverse, so a variable changed twice ends at its first saved value. If
        // ARBOOK_DATA was "a", then removed, then set to "b", the saved entries are "a" and unset;
        // going backwards removes it and then restores "a".
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }

private:
    // Name and earlier value of each change, in order; no value means the variable was not set.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// One bad command line and the text its output must contain. The name becomes part of the test's
// name, so it must be unique and made of letters, digits or underscores.
struct BadValue {
    const char* name;
    const char* arguments;
    const char* message;
};

class BadValues : public ::testing::TestWithParam<BadValue> {};

// Exit code 2 marks a usage error, as opposed to 1 for a command that was understood but failed.
TEST_P(BadValues, AreUsageErrorsThatNameTheValue) {
    auto r = RunArbook(GetParam().arguments);
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().message), std::string::npos) << r.output;
    // These are the leading digits of the largest double written out in full; a message quoting
    // that limit would not help a user who typed 0.
    EXPECT_EQ(r.output.find("17976931348623157"), std::string::npos)
        << "a range up to the largest double: " << r.output;
}

// Messages are matched as substrings, so an entry that stops at "(expected add-parent" leaves the
// rest of the command list free to grow. The last argument names each test after its entry.
INSTANTIATE_TEST_SUITE_P(
    CommandLine, BadValues,
    ::testing::Values(
        BadValue{"NoFrames", "play content/demo --frames 0", "--frames: expected a number above 0, got '0'"},
        BadValue{"NegativeFrames", "play content/demo --frames -1",
                 "--frames: expected a number above 0, got '-1'"},
        BadValue{"NegativeStep", "play content/demo --dt -0.5",
                 "--dt: expected a number above 0, got '-0.5'"},
        BadValue{"UnknownCloud", "play content/demo --cloud mongo",
                 "--cloud: unknown value 'mongo' (expected local, local:PATH or rest)"},
        BadValue{"UnknownTracker", "play content/demo --tracker nonsense",
                 "--tracker: unknown value 'nonsense' (expected replay, replay:FILE or opencv)"},
        BadValue{"UnknownCamera", "play content/demo --camera webcam", "--camera: unknown value 'webcam'"},
        BadValue{"UnknownDisplayMode", "play content/demo --display-mode sideways",
                 "--display-mode: unknown value 'sideways' (expected mono, headset or mixed)"},
        BadValue{"FpsWithoutAWindow", "play content/demo --fps 30", "--fps requires --window"},
        BadValue{"UnknownTrackingOption",
                 "targets track content/demo/packaged/Vuforia/DemoBook.xml --camera device:0 --option huge",
                 "--option: unknown value 'huge' (expected normal, extended or multi)"},
        BadValue{"UnknownFamilyCommand", "family bogus",
                 "arbook family: unknown command 'bogus' (expected add-parent"},
        BadValue{"NoFamilyCommand", "family", "arbook family: give a command (expected add-parent"}),
    [](const auto& info) { return std::string(info.param.name); });

// All three variables are removed because SDL can find a display through the first two, and the
// third can force a driver that needs none.
TEST(ArbookWindow, WithoutADisplayExitsOneAndSaysSo) {
    EnvScope env;
    env.Set("DISPLAY", std::nullopt);
    env.Set("WAYLAND_DISPLAY", std::nullopt);
    env.Set("SDL_VIDEODRIVER", std::nullopt);
    auto r = RunArbook("play content/demo --window --frames 2");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("--window needs a display, and there is none"), std::string::npos) << r.output;
    // The frame summary must be absent too, or the run went ahead without its window.
    EXPECT_EQ(r.output.find("play: 2 frames"), std::string::npos) << "it ran anyway: " << r.output;
}

// Gives each test a data root that does not exist yet. The process id keeps test programs running
// side by side apart, and TearDown removes the folder after a failed test as well, since tests in
// one process share the path.
class DataFolder : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("arbook-data-" + std::to_string(::getpid()));
    void TearDown() override { fs::remove_all(root); }
};

// First checks where family looks for each variable that can decide the folder, then lets play
// create a store and checks that family finds that same one.
TEST_F(DataFolder, FamilyLooksWherePlayKeepsItsData) {
    struct Case {
        const char* variable;
        const char* value;
        const char* folder;  // under root
    };
    // For example, XDG_DATA_HOME set to root/xdg must lead to root/xdg/arbook/cloud/store.sqlite3,
    // while ARBOOK_DATA is used as it is, without an arbook folder below it.
    for (const Case c : {Case{"ARBOOK_DATA", "mine", "mine"}, Case{"XDG_DATA_HOME", "xdg", "xdg/arbook"},
                         Case{"HOME", "home", "home/.local/share/arbook"}}) {
        // Scoped to one pass, so each case starts from the original environment.
        EnvScope env;
        // Variables from the developer's own shell would otherwise decide the folder in place of
        // the one under test.
        for (const char* v : {"ARBOOK_DATA", "XDG_DATA_HOME", "ARBOOK_CLOUD"}) env.Set(v, std::nullopt);
        env.Set(c.variable, (root / c.value).string());
        const std::string store = (root / c.folder / "cloud" / "store.sqlite3").string();
        // Nothing has created a store here, so the command fails, and its error reveals the path
        // it tried.
        auto missing = RunArbook("family list");
        EXPECT_EQ(missing.exitCode, 1) << missing.output;
        EXPECT_NE(missing.output.find("no cloud store at " + store + " (in the default data folder"),
                  std::string::npos)
            << c.variable << ": " << missing.output;
    }
    EnvScope env;
    env.Set("ARBOOK_DATA", (root / "shared").string());
    env.Set("ARBOOK_CLOUD", std::nullopt);
    auto play = RunArbook("play content/demo --frames 130 --no-render");
    // Asserted, because without a finished run there is no store for the listing to find.
    ASSERT_EQ(play.exitCode, 0) << play.output;
    auto list = RunArbook("family list");
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("store " + (root / "shared" / "cloud" / "store.sqlite3").string()),
              std::string::npos)
        << list.output;
}

TEST_F(DataFolder, AMissingStoreGivenByHandIsNamedAsGiven) {
    auto r = RunArbook("family --store '" + (root / "none.sqlite3").string() + "' list");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("no cloud store at " + (root / "none.sqlite3").string() + " (given by --store)"),
              std::string::npos)
        << r.output;
    // Advice to give --store would be pointless to a user who has just given it.
    EXPECT_EQ(r.output.find("give --store"), std::string::npos) << r.output;
}

}  // namespace
