// The components a page's tracking events are bound to: relays to several experience controls
// and the swinging prop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "space/animationControl.h"
#include "space/managerControl.h"
#include "space/scissorControl.h"
#include "tracking/ExperienceControl.h"
#include "tracking/PageExperience.h"

namespace arbook {
namespace {

// Records the calls that reach a page as "Name.call". The journals of a test write to one shared
// list, so it also keeps the order between objects. `journal` has to be set before the first call,
// because Note uses it unchecked.
class Journal : public PageExperience {
public:
    std::vector<std::string>* journal = nullptr;
    void TurnOnExperienceBehavior() override { Note("on"); }
    void TurnOffExperienceBehavior() override { Note("off"); }
    void ResetExperienceBehavior() override { Note("reset"); }
    void TargetFoundBehavior() override { Note("found"); }
    void TargetLostBehavior() override { Note("lost"); }

private:
    void Note(const char* call) { journal->push_back(sceneObject()->name() + "." + call); }
};

class Relay : public ::testing::Test {
protected:
    Relay() {
        Log::SetStderr(false);
        engine.CreateScene("Lab");
    }
    ~Relay() override { Log::SetStderr(true); }
    // The journal is attached and given its list before the control is added, so that it is ready
    // for whatever the control sends.
    SceneObject* Manager(const std::string& name, SceneObject* parent = nullptr) {
        SceneObject* o = SceneObject::Create(name, parent ? parent->transform() : nullptr);
        o->AddComponent<Journal>()->journal = &journal;
        o->AddComponent<ExperienceControl>();
        return o;
    }
    LogCapture log;
    Engine engine;
    std::vector<std::string> journal;
};

// Finding the target turns the scientist on and loses the listed others, in list order. Losing it
// takes another route: the scientist is lost, then the children of the manager holder, here Fish
// and Whale, while Volcano and Rocket hear nothing. The two groups are kept apart so that the
// journal shows which route was taken.
TEST_F(Relay, AnimationControlFindsTheScientistAndLosesTheOthersThenLosesThroughTheManagerControl) {
    SceneObject* scientist = Manager("Scientist");
    SceneObject* others[] = {Manager("Volcano"), Manager("Rocket")};
    SceneObject* holder = SceneObject::Create("Managers");
    holder->AddComponent<managerControl>();
    Manager("Fish", holder);
    Manager("Whale", holder);
    auto* relay = SceneObject::Create("Relay")->AddComponent<animationControl>();
    relay->scientistManager = scientist;
    relay->otherManagers = {others[0], others[1]};
    relay->managerController = holder;
    engine.Step(1.0 / 60.0);  // every control starts lost
    // The first frame writes a "lost" entry for the controls, which would otherwise stand ahead of
    // the calls under test.
    journal.clear();
    relay->TargetFound();
    EXPECT_EQ(journal, (std::vector<std::string>{"Scientist.on", "Volcano.lost", "Rocket.lost"}));
    journal.clear();
    relay->TargetLost();
    EXPECT_EQ(journal, (std::vector<std::string>{"Scientist.lost", "Fish.lost", "Whale.lost"}));
}

// The relay has no managers assigned, so a change of focus must work without them. Comparing the
// whole list also proves that nothing else is logged at this level.
TEST_F(Relay, LosingFocusIsLoggedAndSilencesTheBook) {
    SceneObject::Create("Relay")->AddComponent<animationControl>();
    engine.SetApplicationFocus(false);
    engine.SetApplicationFocus(true);
    EXPECT_EQ(log.Messages(LogLevel::Info), (std::vector<std::string>{"Focus False", "Focus True"}));
}

TEST_F(Relay, ScissorsSwingBackAndForthWhileShownAndStandStraightWhenHiddenOrLost) {
    SceneObject* scissors = SceneObject::Create("Scissors");
    auto* swing = scissors->AddComponent<scissorControl>();
    for (int i = 0; i < 60; ++i) engine.Step(1.0 / 60.0);
    // After one second the swing stands at -25 degrees about Z, measured as the angle between
    // rotations to avoid Euler angles that wrap.
    EXPECT_NEAR(Quat::Angle(scissors->transform()->localRotation(), Quat::Euler(0, 0, -25)), 0.0f, 0.1f);
    for (int i = 0; i < 30; ++i) engine.Step(1.0 / 60.0);
    // Half a second later the scissors are on their way back. The bounds of 5 and 20 degrees only
    // ask that they are between the ends, leaving the easing open.
    const float halfway = Quat::Angle(scissors->transform()->localRotation(), Quat::identity);
    EXPECT_GT(halfway, 5.0f);
    EXPECT_LT(halfway, 20.0f);
    swing->TargetLost();
    // One more frame after the loss shows that the swing has stopped, not just been set straight
    // once.
    engine.Step(1.0 / 60.0);
    EXPECT_EQ(scissors->transform()->rotation(), Quat::identity);
    // Called by hand, since the object was never disabled, to start the swing again before hiding
    // it.
    swing->OnEnable();
    engine.Step(1.0 / 60.0);
    // No frame follows, so hiding has to straighten the scissors at once; a hidden object would
    // otherwise come back at the angle where it stopped.
    scissors->SetActive(false);
    EXPECT_EQ(scissors->transform()->rotation(), Quat::identity);
}

}  // namespace
}  // namespace arbook
