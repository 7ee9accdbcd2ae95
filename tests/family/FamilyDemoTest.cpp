// The demo walk-through: a parent account and two children made with `arbook family`, the demo
// book's main menu played with the sign-in input script, and the progress it recorded printed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "apps/RunArbook.h"
#include "platform/cloud/CloudTestSupport.h"

namespace arbook {
namespace {

using testing::RunArbook;

constexpr const char* kDemoPassword = "demo-password-1";

TEST(FamilyDemo, TheInputScriptSignsInPicksTheSecondChildAndRecordsAStepThePortalShows) {
    testing::ScratchDir dir;
    const std::string store = "'" + (dir / "store.sqlite3") + "'";
    std::ofstream(dir / "password") << kDemoPassword << "\n";
    ASSERT_EQ(
        RunArbook("family --store " + store + " add-parent parent@example.com < '" + (dir / "password") + "'")
            .exitCode,
        0);
    ASSERT_EQ(RunArbook("family --store " + store + " add-child parent@example.com Ann").exitCode, 0);
    ASSERT_EQ(RunArbook("family --store " + store + " add-child parent@example.com Ben").exitCode, 0);
    const std::string play =
        "play content/demo --scene MainMenu --no-render --frames 60 --cloud local:" + store + " --data '" +
        (dir / "persist") + "' --input content/demo/input/signin.json --verbose";

    // The script names the password's environment variable; the password is not in it.
    ::unsetenv("ARBOOK_DEMO_PASSWORD");
    auto refused = RunArbook(play);
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_NE(refused.output.find("the environment has no ARBOOK_DEMO_PASSWORD"), std::string::npos)
        << refused.output;

    // A wrong password: the script finds no child to pick, and says why in the service's words.
    ::setenv("ARBOOK_DEMO_PASSWORD", "not-the-password", 1);
    auto wrong = RunArbook(play);
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.output.find("no active button 'Child1' (the last warning, at frame "), std::string::npos)
        << wrong.output;
    EXPECT_NE(wrong.output.find("Sign-in failed: The password is invalid"), std::string::npos)
        << wrong.output;

    ::setenv("ARBOOK_DEMO_PASSWORD", kDemoPassword, 1);
    auto run = RunArbook(play);
    ::unsetenv("ARBOOK_DEMO_PASSWORD");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("login success"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("0 error(s) logged"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(kDemoPassword), std::string::npos) << "the password was written out";

    auto progress = RunArbook("family --store " + store + " progress");
    ASSERT_EQ(progress.exitCode, 0) << progress.output;
    // Children are listed by nickname, in the app as here: the second one was picked.
    const std::string& out = progress.output;
    const size_t first = out.find("(child id ");
    const size_t second = out.find("(child id ", first + 1);
    ASSERT_NE(second, std::string::npos) << out;
    EXPECT_NE(out.substr(first, second - first).find("no progress recorded"), std::string::npos) << out;
    const std::string picked = out.substr(second);
    EXPECT_NE(picked.find("ARDemoBook               9%"), std::string::npos)
        << out;  // 1 of the book's 11 steps
    EXPECT_NE(picked.find("Volcano                  33%    intro"), std::string::npos) << out;
}

}  // namespace
}  // namespace arbook
