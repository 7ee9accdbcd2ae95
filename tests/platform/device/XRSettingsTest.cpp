/*
 * Checks the choice of XR device and the reading of a viewer's lens profile from settings. A
 * device request made through the static XRSettings takes effect when the engine steps a frame, so
 * the first test alternates requests and steps. The profile test runs a table of settings through
 * FromSettings and compares both the error text and the resulting profile.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/device/XRSettings.h"

using namespace arbook;

namespace {

// XRSettings is static, so a device loaded by one test would still be there for the next without
// these resets.
class XRSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { XRSettings::Reset(); }
    void TearDown() override { XRSettings::Reset(); }
};

TEST_F(XRSettingsTest, ADeviceLoadsAtTheNextFrameAndDrawsOnlyWhileEnabled) {
    Engine engine;
    engine.CreateScene("Empty");
    XRSettings::LoadDeviceByName("Cardboard");
    // Enabling before anything is loaded is allowed and is remembered: the device becomes active
    // at the step without a second call.
    XRSettings::set_enabled(true);
    EXPECT_EQ(XRSettings::loadedDeviceName(), "");
    EXPECT_FALSE(XRSettings::isDeviceActive()) << "nothing is loaded until the frame";
    engine.Step(1.0 / 60);
    EXPECT_EQ(XRSettings::loadedDeviceName(), "Cardboard");
    EXPECT_TRUE(XRSettings::isDeviceActive());
    // An empty name asks for no device. The unload also needs a step before it is checked.
    XRSettings::LoadDeviceByName("");
    engine.Step(1.0 / 60);
    EXPECT_FALSE(XRSettings::isDeviceActive());
    // The name is compared without regard to case but as a whole, so a longer name that starts the
    // same is refused.
    EXPECT_TRUE(XRSettings::IsCardboard("cardBOARD"));
    EXPECT_FALSE(XRSettings::IsCardboard("Cardboard2"));
}

TEST(ViewerProfile, ReadsTheBooksProfileAndRefusesImpossibleLenses) {
    struct Case {
        const char* settings;
        const char* problem;  // the start of the error, empty when accepted
        ViewerProfile expected;
    };
    // A default-constructed profile supplies the expected value of any key the settings leave out,
    // so this table needs no change when the defaults do.
    const ViewerProfile cardboard;
    const Case cases[] = {
        {R"({})", "", cardboard},
        {R"({"ViewerProfile": {"k1": 0.3, "k2": 0.1, "fieldOfView": 90}})", "", {0.3f, 0.1f, 90}},
        {R"({"ViewerProfile": {"fieldOfView": 70}})", "", {cardboard.k1, cardboard.k2, 70}},
        {R"({"ViewerProfile": {"k1": 0, "k2": 0}})", "", {0, 0, cardboard.fieldOfView}},
        {R"({"ViewerProfile": [0.4, 0.1]})", "settings.ViewerProfile: expected", cardboard},
        {R"({"ViewerProfile": {"fieldOfView": 0}})", "settings.ViewerProfile.fieldOfView: expected degrees",
         cardboard},
        {R"({"ViewerProfile": {"fieldOfView": 190}})", "settings.ViewerProfile.fieldOfView: expected degrees",
         cardboard},
        {R"({"ViewerProfile": {"k1": "strong"}})", "settings.ViewerProfile.k1: expected a number", cardboard},
        {R"({"ViewerProfile": {"k3": 0.1}})", "settings.ViewerProfile.k3: unknown key", cardboard},
        {R"({"ViewerProfile": {"k1": -1.5, "k2": 0}})",
         "settings.ViewerProfile.k1, settings.ViewerProfile.k2: the distortion folds", cardboard},
        {R"({"ViewerProfile": {"k1": 0.2, "k2": -0.5}})",
         "settings.ViewerProfile.k1, settings.ViewerProfile.k2: the distortion folds", cardboard},
    };
    for (const Case& c : cases) {
        // Starts at the defaults. Refused settings must leave it equal to them, even when another
        // key in the same object was valid, as with k2 in the folding cases.
        ViewerProfile p;
        const std::string problem = ViewerProfile::FromSettings(nlohmann::json::parse(c.settings), p);
        // Just the start of the message is compared, so its later wording can change freely.
        EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem)
            << c.settings << ": " << problem;
        if (*c.problem) {
            EXPECT_FALSE(problem.empty()) << c.settings;
        }
        EXPECT_EQ(p, c.expected) << c.settings;
    }
}

}  // namespace
