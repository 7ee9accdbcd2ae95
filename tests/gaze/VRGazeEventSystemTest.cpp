// The gaze as a UI pointer: what the screen's centre rests on is entered and left, never pressed.

#include <gtest/gtest.h>

#include "gaze/VRGazeEventSystem.h"
#include "platform/ui/UIFixture.h"
#include "shell/DisplayModeHooks.h"

using namespace arbook;

namespace {

// Journals presses and clicks, which a gaze pointer must never send.
class PressRecorder : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    // Writes to the same log as EventRecorder, so a press would break the exact log comparisons in
    // the tests. The log is held by reference and must outlive the component.
    explicit PressRecorder(std::vector<std::string>& log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_.push_back("down " + sceneObject()->name()); }
    void OnPointerClick(PointerEventData&) override { log_.push_back("click " + sceneObject()->name()); }

private:
    std::vector<std::string>& log_;
};

// Puts two separate elements on the canvas and adds the gaze module beside the fixture's event
// system. The tests move the gaze only by changing the hotspot and then read the shared log.
class GazePointer : public arbook::testing::UIFixture {
protected:
    GazePointer() {
        for (auto [name, r] :
             {std::pair{"Play", Rect{450, 200, 100, 100}}, std::pair{"Other", Rect{0, 0, 200, 200}}}) {
            SceneObject* o = Element(name, canvas->sceneObject(), r);
            o->AddComponent<arbook::testing::EventRecorder>(log);
            o->AddComponent<PressRecorder>(log);
        }
        cursor = SceneObject::Create(scene, "Cursor");
        // Starts hidden, so that finding it active proves the gaze module showed it.
        cursor->SetActive(false);
        gaze = eventSystem->sceneObject()->AddComponent<VRGazeEventSystem>();
        gaze->cursor = cursor;
        // isStereo is a static pointer, aimed here at a member of this fixture. The destructor
        // must put the old one back, or it would point into a destroyed object.
        stereo = DisplayModeHooks::isStereo;
        DisplayModeHooks::isStereo = &stereoFlag;
    }
    ~GazePointer() override { DisplayModeHooks::isStereo = stereo; }

    // The hotspot stays set after the call, so later engine steps keep looking at the same place.
    void LookAt(Vec2 hotspot, int frames = 2) {
        gaze->hotspot = hotspot;
        for (int i = 0; i < frames; ++i) engine.Step(1.0 / 60);
    }

    VRGazeEventSystem* gaze = nullptr;
    SceneObject* cursor = nullptr;
    bool stereoFlag = false;
    const bool* stereo = nullptr;
};

TEST_F(GazePointer, EntersAndLeavesWhatTheGazeRestsOnAndNeverPresses) {
    LookAt({0.5f, 0.5f});
    EXPECT_EQ(log, std::vector<std::string>{"enter Play"});
    EXPECT_TRUE(cursor->activeSelf());
    EXPECT_TRUE(gaze->IsPointerOverGameObject(42)) << "any pointer id";
    EXPECT_FALSE(gaze->pointerData()->eligibleForClick);
    EXPECT_EQ(gaze->pointerData()->clickCount, 0);
    LookAt({0.1f, 0.1f});
    // Rests on neither element, so Other is left, nothing is entered and the cursor disappears.
    LookAt({0.9f, 0.9f});
    EXPECT_EQ(log, (std::vector<std::string>{"enter Play", "exit Play", "enter Other", "exit Other"}));
    EXPECT_FALSE(cursor->activeSelf());
    EXPECT_FALSE(gaze->IsPointerOverGameObject(0));
}

TEST_F(GazePointer, AHeadsetOnlyPointerStaysOutOfMonoMode) {
    gaze->vrModeOnly = true;
    EXPECT_FALSE(gaze->ShouldActivateModule());
    // Resting on Play for four frames does nothing in mono mode. Once the stereo flag is set, the
    // same gaze enters it.
    LookAt({0.5f, 0.5f}, 4);
    EXPECT_TRUE(log.empty());
    stereoFlag = true;
    EXPECT_TRUE(gaze->ShouldActivateModule());
    LookAt({0.5f, 0.5f});
    EXPECT_EQ(log, std::vector<std::string>{"enter Play"});
}

TEST_F(GazePointer, ASelectionStaysOnlyWhileTheGazeRestsOnIt) {
    LookAt({0.5f, 0.5f});
    // Selected by the test, not by the gaze. The module only has to keep the selection while Play
    // is under the gaze and clear it afterwards; the log shows the deselect coming after Other was
    // entered.
    eventSystem->SetSelectedGameObject(engine.Find("Root/Play"));
    LookAt({0.5f, 0.5f}, 3);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), engine.Find("Root/Play"));
    LookAt({0.1f, 0.1f});
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"enter Play", "select Play", "exit Play", "enter Other",
                                             "deselect Play"}));
}

TEST_F(GazePointer, HandingOverToTouchLeavesWhatTheGazeWasOn) {
    LookAt({0.5f, 0.5f});
    // Cleared so that only the events of the handover are compared.
    log.clear();
    // The touch lies outside both elements, so the one event expected is the gaze leaving Play.
    // The module also drops its pointer data and hides the cursor.
    Input::SetTouches({arbook::Touch{0, Vec2(900, 450), Vec2(0), TouchPhase::Began, 1}});
    engine.Step(1.0 / 60);
    EXPECT_EQ(log, std::vector<std::string>{"exit Play"});
    EXPECT_EQ(gaze->pointerData(), nullptr);
    EXPECT_FALSE(cursor->activeSelf());
}

}  // namespace
