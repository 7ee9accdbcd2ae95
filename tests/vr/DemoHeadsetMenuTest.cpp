// The demo book's main menu with the phone in the headset: the child turns the head to a picture,
// the gaze lights it, the reticle fills on it and the choice is made.

#include <gtest/gtest.h>

#include "VrScene.h"
#include "gaze/VRGazeEventSystem.h"
#include "platform/device/GyroscopeService.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerEventData.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct Choice {
    const char* name;
    float yaw;  // the picture's direction, degrees (negative: left)
    const char* scene;
    bool stereoAfter;
};

// GoogleTest finds this by the argument's type and uses it when it prints the parameter, in place
// of a dump of the struct's bytes.
void PrintTo(const Choice& c, std::ostream* os) { *os << c.name; }

class DemoHeadsetMenu : public ::testing::TestWithParam<Choice> {};

// Follows one choice through its stages: nothing lit while the gaze is between the pictures, then
// the picture lit and the fill partly grown, then a scene load. Each stage is checked before the
// next is stepped to, so a choice made too early fails as well as one never made.
TEST_P(DemoHeadsetMenu, TheGazeLightsAPictureAndChoosesItWhenTheReticleHasFilled) {
    const Choice& c = GetParam();
    const std::string book = std::string(ARBOOK_SOURCE_DIR) + "/content/demo";
    Log::SetStderr(false);
    // The display mode is process-wide, so it is set before the engine and its scene exist, and
    // reset once they are gone.
    ResetVrStatics(DisplayMode::Headset);
    Screen::SetResolution(1280, 720);
    DeviceInfo::SetDisplayDensity(190, 190);
    {
        Engine engine;
        SceneManager::OpenBook(Book::Open(book));
        // Straight ahead (between the pictures) for a second, then at the picture.
        const nlohmann::json head = {{{"time", 0}, {"yaw", 0}, {"pitch", 0}},
                                     {{"time", 1.0}, {"yaw", 0}, {"pitch", 0}},
                                     {{"time", 1.3}, {"yaw", c.yaw}, {"pitch", -3}}};
        engine.Service<GyroscopeService>().UseHeadPath(HeadPath::Read(head, "head.json", "$"));
        ASSERT_TRUE(SceneManager::LoadScene("MainMenu"));
        auto step = [&](int frames) {
            for (int f = 0; f < frames; ++f) engine.Step(1.0 / 60);
        };
        // The Phone choice opens MainMenu again, so the active scene's name cannot show that a
        // choice was made. A rise in this count can.
        const int loads = SceneManager::loadsCompleted();
        // Half a second, well inside the first second, in which the head path stays at yaw 0.
        step(30);
        EXPECT_FALSE(engine.Find("MenuCanvas")) << "no touch screen in the headset";
        SceneObject* picture = engine.Find(std::string("HeadsetMenu/Choices/") + c.name + "Choice");
        ASSERT_TRUE(picture);
        auto* pointer = engine.Find("HeadsetEventSystem")->GetComponent<VRGazeEventSystem>();
        auto* fill =
            engine.Find("HeadsetMenu/Head/ReticleCanvas/Reticle/SelectionIndicator")->GetComponent<Image>();
        // The object entered may be a child of the picture, so both count as lit. With no pointer
        // data or nothing entered the result is false.
        auto lit = [&] {
            const PointerEventData* p = pointer->pointerData();
            SceneObject* entered = p ? p->pointerEnter.get() : nullptr;
            return entered && (entered == picture || entered->transform()->IsChildOf(picture->transform()));
        };
        EXPECT_FALSE(lit()) << "the gaze rests between the pictures";
        EXPECT_EQ(fill->fillAmount(), 0.0f);
        step(40);  // 1.17 s: turned at the picture since 1.3 s
        EXPECT_TRUE(lit()) << "the picture under the gaze is lit";
        EXPECT_GT(fill->fillAmount(), 0.0f);
        EXPECT_LT(fill->fillAmount(), 1.0f);
        EXPECT_EQ(TargetBook::Active(), "MainMenu") << "not chosen before the reticle has filled";
        int loadedAt = -1;
        // Steps singly and stops at the first completed load, for at most 180 frames, which is
        // three seconds. Because f starts at 0, -1 is left to mean that nothing loaded.
        for (int f = 0; f < 180 && loadedAt < 0; ++f) {
            step(1);
            if (SceneManager::loadsCompleted() > loads) loadedAt = f;
        }
        ASSERT_GE(loadedAt, 0) << "chosen within three seconds";
        EXPECT_EQ(TargetBook::Active(), c.scene);
        EXPECT_EQ(XRHelper::IsStereo(), c.stereoAfter);
        if (std::string(c.scene) == "MainMenu") {
            step(2);
            EXPECT_TRUE(engine.Find("MenuCanvas")) << "the touch screen, for the phone in the hand";
            EXPECT_FALSE(engine.Find("HeadsetMenu"));
        }
    }
    ResetVrStatics();
    Log::SetStderr(true);
}

// The two pictures lie at equal angles on either side of straight ahead. Book leaves the display
// in stereo, while Phone ends it.
INSTANTIATE_TEST_SUITE_P(Choices, DemoHeadsetMenu,
                         ::testing::Values(Choice{"Book", -12.7f, "AR_Main", true},
                                           Choice{"Phone", 12.7f, "MainMenu", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
