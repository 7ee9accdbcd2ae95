/*
 * Checks which enter and exit events reach nested elements as a held pointer moves among them.
 * Recorders on the canvas, A, its two children and B write to one shared log, so its order shows
 * the order of delivery. A test moves the pointer, which also steps the engine one frame, and
 * compares the log, clearing it first where earlier moves would get in the way.
 */
#include <gtest/gtest.h>

#include <map>

#include "UIFixture.h"

using namespace arbook;
using arbook::testing::EventRecorder;
using arbook::testing::HeldPointerModule;

namespace {

using Log = std::vector<std::string>;

// Root canvas ⊃ A (left half) ⊃ {A1, A2}; B on the right; a strip between them over nothing.
class PointerEnterExit : public arbook::testing::UIFixture {
protected:
    PointerEnterExit() {
        // Leaves the held pointer as the module in charge; one test later hands control back to
        // touch.
        touch->set_enabled(false);
        pointer = eventSystem->sceneObject()->AddComponent<HeldPointerModule>();
        canvas->sceneObject()->AddComponent<EventRecorder>(log);
        auto* a = Element("A", canvas->sceneObject(), {0, 0, 500, 500});
        Element("A1", a, {50, 50, 100, 100});
        Element("A2", a, {250, 50, 100, 100});
        Element("B", canvas->sceneObject(), {600, 0, 400, 500});
        for (auto* o : {a, a->children()[0].get(), a->children()[1].get()})
            o->AddComponent<EventRecorder>(log);
        engine.Find("B")->AddComponent<EventRecorder>(log);
        // Runs a first frame over the empty strip, then drops whatever was logged, so tests start
        // with nothing entered.
        MoveTo("nothing");
        log.clear();
    }

    // Takes a name from the table; an unknown one throws from at(). The frame stepped afterwards
    // is what delivers the events, so the log is up to date on return.
    void MoveTo(const std::string& where) {
        static const std::map<std::string, Vec2> at{{"A1", {100, 100}},
                                                    {"A2", {300, 100}},
                                                    {"A", {100, 400}},
                                                    {"B", {700, 250}},
                                                    {"nothing", {550, 250}}};
        pointer->position = at.at(where);
        engine.Step(1.0 / 60);
    }

    HeldPointerModule* pointer = nullptr;
};

struct MoveCase {
    const char* name;
    // Needs at least one entry, because the last one is the move being tested.
    std::vector<std::string> path;  // where the pointer goes, in order
    Log expected;                   // events of the last move only
};

class PointerMoves : public PointerEnterExit, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PointerMoves, SendExitAndEnterBetweenOldAndNewTargetUpToTheirCommonAncestor) {
    const auto& path = GetParam().path;
    // Plays all moves but the last; a path with one entry skips the loop and starts from nothing.
    for (size_t i = 0; i + 1 < path.size(); ++i) MoveTo(path[i]);
    log.clear();
    MoveTo(path.back());
    EXPECT_EQ(log, GetParam().expected);
}

// Exits come first, from the innermost object outwards, then enters, also innermost first. Objects
// that hold both the old and the new target hear nothing: from A1 to B, the Root stays entered.
INSTANTIATE_TEST_SUITE_P(
    UI, PointerMoves,
    ::testing::Values(MoveCase{"FromNothingIntoANestedChild", {"A1"}, {"enter A1", "enter A", "enter Root"}},
                      MoveCase{"BetweenSiblings", {"A1", "A2"}, {"exit A1", "enter A2"}},
                      MoveCase{"FromChildToItsParent", {"A1", "A"}, {"exit A1"}},
                      MoveCase{"FromParentIntoChild", {"A", "A1"}, {"enter A1"}},
                      MoveCase{"AcrossBranches", {"A1", "B"}, {"exit A1", "exit A", "enter B"}},
                      MoveCase{"OutOfEverything", {"A1", "nothing"}, {"exit A1", "exit A", "exit Root"}},
                      MoveCase{"StayingPut", {"A1", "A1"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerEnterExit, PointerOverQueryFollowsTheEnteredObject) {
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject());
    MoveTo("A2");
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject());
    // The held pointer answers to id 0 as well as to the query without an id; 3 belongs to no
    // pointer here.
    EXPECT_TRUE(eventSystem->IsPointerOverGameObject(0));
    EXPECT_FALSE(eventSystem->IsPointerOverGameObject(3));
}

TEST_F(PointerEnterExit, DeactivatingTheModuleExitsEverythingItWasIn) {
    MoveTo("A1");
    log.clear();
    // The pointer does not move here. The exits come from the module losing control during the
    // next step, so both switches have to be made before it.
    pointer->set_enabled(false);
    touch->set_enabled(true);  // the event system switches modules
    touch->forceModuleActive = true;
    engine.Step(1.0 / 60);
    EXPECT_EQ(log, (Log{"exit A1", "exit A", "exit Root"}));
}

TEST_F(PointerEnterExit, HiddenOrNonTargetElementsLetThePointerThrough) {
    // The ray passes A1 and hits A behind it, so A and the Root are entered but A1 is not.
    engine.Find("A1")->GetComponent<Image>()->raycastTarget = false;
    MoveTo("A1");
    EXPECT_EQ(log, (Log{"enter A", "enter Root"}));
    log.clear();
    // The group takes A and its children out of the hit test together. The position is the same as
    // before, so the second move only runs the frame that notices it.
    engine.Find("A")->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    MoveTo("A1");
    EXPECT_EQ(log, (Log{"exit A", "exit Root"}));
}

}  // namespace
