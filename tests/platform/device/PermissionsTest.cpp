#include <gtest/gtest.h>

#include "platform/device/Permissions.h"

using namespace arbook;

namespace {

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

TEST_F(PermissionsTest, ScriptedAnswersComeInTurnAndTheLastRepeats) {
    Permissions::Script(Permissions::Camera, {PermissionAnswer::ShouldAsk, PermissionAnswer::Denied});
    EXPECT_FALSE(Permissions::HasPermission(Permissions::Camera));
    std::vector<PermissionAnswer> seen;
    for (int i = 0; i < 3; ++i) seen.push_back(Permissions::RequestPermissions({Permissions::Camera})[0]);
    EXPECT_EQ(seen, (std::vector<PermissionAnswer>{PermissionAnswer::ShouldAsk, PermissionAnswer::Denied,
                                                   PermissionAnswer::Denied}));
    EXPECT_EQ(Permissions::requestCount(Permissions::Camera), 3);
}

TEST_F(PermissionsTest, TheUserMayGrantOnTheSettingsPage) {
    Permissions::Script(Permissions::ExternalStorageWrite, {PermissionAnswer::Denied});
    Permissions::GrantInSettings({Permissions::ExternalStorageWrite});
    EXPECT_EQ(Permissions::RequestPermissions({Permissions::ExternalStorageWrite})[0], PermissionAnswer::Denied);
    Permissions::OpenAppSettings();
    EXPECT_EQ(Permissions::settingsOpenedCount(), 1);
    EXPECT_TRUE(Permissions::HasPermission(Permissions::ExternalStorageWrite));
    EXPECT_EQ(Permissions::RequestPermissions({Permissions::ExternalStorageWrite})[0], PermissionAnswer::Granted);
}

}  // namespace
