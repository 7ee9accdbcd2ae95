#include <gtest/gtest.h>

#include "platform/device/Permissions.h"

using namespace arbook;

namespace {

// Resetting on both sides keeps a script left by an earlier test out of this one, and this one's
// script out of later tests.
class PermissionsTest : public ::testing::Test {
protected:
    void SetUp() override { Permissions::Reset(); }
    void TearDown() override { Permissions::Reset(); }
};

TEST_F(PermissionsTest, UnscriptedPermissionsAreGrantedAsOnADesktop) {
    auto answers = Permissions::RequestPermissions({Permissions::ExternalStorageWrite, Permissions::Camera});
    EXPECT_EQ(answers, (std::vector<PermissionAnswer>{PermissionAnswer::Granted, PermissionAnswer::Granted}));
    EXPECT_TRUE(Permissions::HasPermission(Permissions::Camera));
}

// HasPermission does not use up an answer: after it is called, the first request still gets
// ShouldAsk. The third request runs past the two scripted answers and gets Denied again.
TEST_F(PermissionsTest, ScriptedAnswersComeInTurnAndTheLastRepeats) {
    Permissions::Script(Permissions::Camera, {PermissionAnswer::ShouldAsk, PermissionAnswer::Denied});
    EXPECT_FALSE(Permissions::HasPermission(Permissions::Camera));
    std::vector<PermissionAnswer> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(Permissions::RequestPermissions({Permissions::Camera})[0]);
    EXPECT_EQ(seen, (std::vector<PermissionAnswer>{PermissionAnswer::ShouldAsk, PermissionAnswer::Denied,
                                                   PermissionAnswer::Denied}));
    // Counts the three requests, not the HasPermission call made before them.
    EXPECT_EQ(Permissions::requestCount(Permissions::Camera), 3);
}

TEST_F(PermissionsTest, TheUserMayGrantOnTheSettingsPage) {
    Permissions::Script(Permissions::ExternalStorageWrite, {PermissionAnswer::Denied});
    // This prepares a grant that waits for the settings page to open. Until OpenAppSettings runs,
    // the scripted Denied still answers; afterwards the grant overrides it.
    Permissions::GrantInSettings({Permissions::ExternalStorageWrite});
    EXPECT_EQ(Permissions::RequestPermissions({Permissions::ExternalStorageWrite})[0],
              PermissionAnswer::Denied);
    Permissions::OpenAppSettings();
    EXPECT_EQ(Permissions::settingsOpenedCount(), 1);
    EXPECT_TRUE(Permissions::HasPermission(Permissions::ExternalStorageWrite));
    EXPECT_EQ(Permissions::RequestPermissions({Permissions::ExternalStorageWrite})[0],
              PermissionAnswer::Granted);
}

}  // namespace

namespace arbook {
namespace {

// ApplyScript returns an empty string on success and an error text otherwise. Here "+" separates
// successive answers and "," separates permissions. This test has no fixture, so it calls Reset
// itself.
TEST(PermissionScript, TheCommandLineScriptsEachPermissionsAnswersInTurn) {
    Permissions::Reset();
    EXPECT_EQ(Permissions::ApplyScript("camera=deny+grant,storage=ask"), "");
    std::vector<PermissionAnswer> camera, storage;
    for (int i = 0; i < 3; ++i) {
        // Answers come back in the order asked, so index 0 is storage and index 1 is the camera,
        // although the script lists the camera first.
        auto a = Permissions::RequestPermissions({Permissions::ExternalStorageWrite, Permissions::Camera});
        storage.push_back(a[0]);
        camera.push_back(a[1]);
    }
    using A = PermissionAnswer;
    EXPECT_EQ(camera, (std::vector<A>{A::Denied, A::Granted, A::Granted}));
    EXPECT_EQ(storage, (std::vector<A>{A::ShouldAsk, A::ShouldAsk, A::ShouldAsk}));
    for (const char* bad :
         {"camera", "camera=", "=grant", "camera=maybe", "camera=grant,", "camera=grant+"}) {
        Permissions::Reset();
        EXPECT_NE(Permissions::ApplyScript(bad), "") << bad;
        EXPECT_TRUE(Permissions::HasPermission(Permissions::Camera))
            << bad << ": a bad script changes nothing";
    }
    Permissions::Reset();
}

}  // namespace
}  // namespace arbook
