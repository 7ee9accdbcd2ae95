/*
 * Sends touches through the event system and checks which button clicks, which object is selected
 * and which events are sent. The fixture places two buttons side by side, each with a recorder
 * writing to the shared log and a click listener writing to `clicks`. Tests either send touches,
 * which step the engine, or call SetSelectedGameObject directly, whose events arrive before the
 * call returns.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "UIFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/Button.h"

using namespace arbook;
using arbook::testing::EventRecorder;

namespace {

using Log = std::vector<std::string>;

// First spans x 100..300 and Second x 500..700, both at y 100..200, so onNothing at y 400 is above
// the two.
constexpr Vec2 onFirst{150, 150}, onLabel{120, 120}, onSecond{600, 150}, onNothing{400, 400};

// Two buttons, the first with a child label area; a touch module drives them.
class Selection : public arbook::testing::UIFixture {
protected:
    Selection() {
        first = Element("First", canvas->sceneObject(), {100, 100, 200, 100});
        Element("Label", first, {10, 10, 50, 50});
        second = Element("Second", canvas->sceneObject(), {500, 100, 200, 100});
        firstButton = first->AddComponent<Button>();
        secondButton = second->AddComponent<Button>();
        first->AddComponent<EventRecorder>(log);
        second->AddComponent<EventRecorder>(log);
        firstButton->onClick.AddListener([this] { clicks.push_back("First"); });
        secondButton->onClick.AddListener([this] { clicks.push_back("Second"); });
        engine.Step(1.0 / 60);  // the event system takes up its module
    }

    SceneObject* first = nullptr;
    SceneObject* second = nullptr;
    Button* firstButton = nullptr;
    Button* secondButton = nullptr;
    Log clicks;
};

struct TapCase {
    const char* name;
    Vec2 down, up;
    Log clicks;
};

class Taps : public Selection, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Taps, ClickOnlyWhenPressedAndReleasedOnTheSameButton) {
    // When the two points differ, the finger moves to the second one a frame before it lifts
    // there.
    Tap(GetParam().down, GetParam().up);
    EXPECT_EQ(clicks, GetParam().clicks);
}

INSTANTIATE_TEST_SUITE_P(UI, Taps,
                         ::testing::Values(TapCase{"OnTheButton", onFirst, onFirst, {"First"}},
                                           TapCase{"OnItsChild", onLabel, onLabel, {"First"}},
                                           TapCase{"ReleasedOnAnother", onFirst, onSecond, {}},
                                           TapCase{"ReleasedOutside", onFirst, onNothing, {}},
                                           TapCase{"PressedOutside", onNothing, onSecond, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Selection, NonInteractableOrInactiveButtonsDoNotClick) {
    firstButton->set_interactable(false);
    Tap(onFirst, onFirst);
    secondButton->sceneObject()->SetActive(false);
    Tap(onSecond, onSecond);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(Selection, PressingSelectsAndPressingElsewhereClears) {
    Tap(onFirst, onFirst);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), first);
    // The log starts afresh here: the single deselect of First counted at the end comes from
    // moving on to Second, and that of Second from the tap on nothing.
    log.clear();
    Tap(onLabel, onLabel);  // a child of the same select handler keeps the selection
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), first);
    EXPECT_EQ(std::count(log.begin(), log.end(), "deselect First"), 0);
    Tap(onSecond, onSecond);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), second);
    Tap(onNothing, onNothing);
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(std::count(log.begin(), log.end(), "deselect First"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "deselect Second"), 1);
}

TEST_F(Selection, LiftedTouchExitsWhatItEntered) {
    Touch(onLabel, TouchPhase::Began);
    // The finger is on the label, but the recorder sits on its parent button, so both events have
    // travelled up the hierarchy.
    EXPECT_EQ(log, (Log{"enter First", "select First"}));
    log.clear();
    Touch(onLabel, TouchPhase::Ended);
    // The exit comes in the frame of the Ended phase itself, and no deselect comes with it:
    // lifting the finger leaves the selection in place.
    EXPECT_EQ(log, (Log{"exit First"}));
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
}

TEST_F(Selection, SelectingOnlySendsDeselectThenSelectOnChange) {
    eventSystem->SetSelectedGameObject(first);
    eventSystem->SetSelectedGameObject(first);
    // The repeat above sends nothing; on a real change the old object gets its deselect before the
    // new one gets its select.
    eventSystem->SetSelectedGameObject(second);
    eventSystem->SetSelectedGameObject(nullptr);
    EXPECT_EQ(log, (Log{"select First", "deselect First", "select Second", "deselect Second"}));
}

class Reselector : public Component, public ISelectHandler {
public:
    // Changes the selection while the event system is still in the middle of sending this very
    // event.
    void OnSelect(BaseEventData& e) override { e.eventSystem()->SetSelectedGameObject(nullptr); }
};

TEST_F(Selection, SelectingFromASelectHandlerIsRefused) {
    LogCapture capture;
    auto* o = Element("Greedy", canvas->sceneObject(), {0, 0, 10, 10});
    o->AddComponent<Reselector>();
    eventSystem->SetSelectedGameObject(o);
    // The nested call is dropped, not queued: the object is still selected once the outer call has
    // returned.
    EXPECT_EQ(eventSystem->currentSelectedGameObject(), o);
    EXPECT_TRUE(capture.Contains("Attempting to select null while already selecting an object."));
}

TEST_F(Selection, UpdateSelectedReachesTheSelectedObjectEachFrame) {
    struct Counter : Component, IUpdateSelectedHandler {
        int updates = 0;
        void OnUpdateSelected(BaseEventData&) override { ++updates; }
    };
    auto* counter = first->AddComponent<Counter>();
    eventSystem->SetSelectedGameObject(first);
    // This test sends no touch, so the module is told to be active regardless.
    touch->forceModuleActive = true;
    engine.Step(1.0 / 60);
    engine.Step(1.0 / 60);
    // The step in the fixture's constructor came before the counter was added, so just the two
    // steps above count.
    EXPECT_EQ(counter->updates, 2);
}

}  // namespace
