/*
 * Checks at which point of a frame coroutine routines resume, what ends them, and what happens
 * when they throw. RoutineWorld owns an engine with one Stepper, whose updates together with the
 * phase hooks write the current step into the global clock_; routine bodies record that place into
 * a trace or count their resumes. Routines are started either on a component or on the shared
 * RoutineScheduler, and Frames then drives them step by step. Starting a routine runs it at once
 * up to its first wait, so the tests count resumes from there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/routines/Routine.h"
#include "platform/routines/RoutineRunner.h"
#include "platform/routines/RoutineScheduler.h"

using namespace arbook;

namespace {

// Where in the frame we are: "<frame>:<last step seen>", kept by a component and phase hooks.
struct Clock {
    std::string step = "idle";
    // The step keeps its value until the next one is written. A routine resumed after Update and
    // before LateUpdate therefore still reads "update", for example "2:update".
    std::string Where() const { return std::to_string(Time::frameCount()) + ":" + step; }
};
// Global, so that captureless hooks and coroutine bodies can reach it. It outlives each test, and
// the fixture sets it back to idle.
Clock clock_;

class Stepper : public Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        clock_.step = "update";
        // The hook is emptied before it is called, so it runs once and may install its successor
        // while running.
        if (onUpdate) std::exchange(onUpdate, nullptr)();
    }
    void LateUpdate() override { clock_.step = "late"; }
};

// Sets a flag when destroyed: tells whether a routine's frame was released.
struct Sentinel {
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

class RoutineWorld : public ::testing::Test {
protected:
    RoutineWorld() {
        // Several tests provoke errors on purpose; they are checked through log_ instead of being
        // printed.
        Log::SetStderr(false);
        scene_ = &engine_.CreateScene("S");
        stepperObject_ = SceneObject::Create(*scene_, "Stepper");
        stepper_ = stepperObject_->AddComponent<Stepper>();
        engine_.AddPhaseHook(FramePhase::Advance, [] { clock_.step = "advance"; });
        engine_.AddPhaseHook(FramePhase::Render, [] { clock_.step = "render"; });
        engine_.AddPhaseHook(FramePhase::Completions, [] { clock_.step = "completions"; });
        clock_.step = "idle";
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_.Step(1.0 / 60);
            // Marks the time between frames, so that code run outside Step records "idle" and not
            // the last phase.
            clock_.step = "idle";
        }
    }
    Component* MakeComponent(const std::string& name) {
        return SceneObject::Create(*scene_, name)->AddComponent<Stepper>();
    }

    Engine engine_;
    Scene* scene_ = nullptr;
    SceneObject* stepperObject_ = nullptr;
    Stepper* stepper_ = nullptr;
    LogCapture log_;
};

// ---- where each wait resumes ----

using Trace = std::vector<std::string>;

struct WaitCase {
    const char* name;
    // Trace and flag are references to the test's locals, which have to outlive the routine's last
    // resume.
    std::function<Routine(Trace&, bool& flag)> body;
    Trace expected;  // the places the body records, started in frame 1's Update
    // The sign chooses the value: 3 sets the flag to true in frame 3's Update, -3 sets it to false
    // there, and 0 leaves it alone.
    int setFlagInFrame = 0;
};

Routine Child(Trace& t) {
    t.push_back("child " + clock_.Where());
    co_await NextFrame{};
    t.push_back("child " + clock_.Where());
}

// Started in frame 1, it resumes in frame 2's update and finishes after that frame's render.
Routine EndsAtEndOfFrame2() {
    co_await NextFrame{};
    co_await EndOfFrame{};
}

const WaitCase kWaitCases[] = {
    {"NextFrame", [](Trace& t, bool&) -> Routine {
         t.push_back(clock_.Where());
         co_await NextFrame{};
         t.push_back(clock_.Where());
         co_await NextFrame{};
         t.push_back(clock_.Where());
     }, {"1:update", "2:update", "3:update"}},
    {"EndOfFrameSameFrame", [](Trace& t, bool&) -> Routine {
         co_await EndOfFrame{};
         t.push_back(clock_.Where());
         // Awaited while frame 1's end is being handled, so it must wait for the end of frame 2
         // and not resume again in the same one.
         co_await EndOfFrame{};
         t.push_back(clock_.Where());
     }, {"1:render", "2:render"}},
    {"NextFrameFromEndOfFrame", [](Trace& t, bool&) -> Routine {
         co_await EndOfFrame{};
         co_await NextFrame{};
         t.push_back(clock_.Where());
     }, {"2:update"}},
    {"SecondsOnEngineClock", [](Trace& t, bool&) -> Routine {
         co_await Seconds{3.0f / 60};  // started at t = 1/60: due at 4/60
         t.push_back(clock_.Where());
     }, {"4:update"}},
    {"ZeroSecondsWaitsAFrame", [](Trace& t, bool&) -> Routine {
         co_await Seconds{0};
         t.push_back(clock_.Where());
     }, {"2:update"}},
    {"UntilRecheckedEachFrame", [](Trace& t, bool& flag) -> Routine {
         // The flag is set in frame 3's Update and seen in that same frame, which shows that
         // conditions are checked after Update.
         co_await Until{[&] { return flag; }};
         t.push_back(clock_.Where());
     }, {"3:update"}, 3},
    {"WhileRecheckedEachFrame", [](Trace& t, bool& flag) -> Routine {
         flag = true;
         // The flag is already true, so this condition is false and the routine goes straight on,
         // still in frame 1. The second wait then lasts until the flag is cleared in frame 3.
         co_await While{[&] { return !flag; }};
         t.push_back(clock_.Where());
         co_await While{[&] { return flag; }};
         t.push_back(clock_.Where());
     }, {"1:update", "3:update"}, -3},
    {"UntilAlreadyTrueDoesNotWait", [](Trace& t, bool&) -> Routine {
         co_await Until{[] { return true; }};
         t.push_back(clock_.Where());
     }, {"1:update"}},
    {"AwaitedRoutineRunsInsideAndResumesAtItsEnd", [](Trace& t, bool&) -> Routine {
         // The child's end and the parent's resume share one step: both are recorded in frame 2.
         co_await Child(t);
         t.push_back(clock_.Where());
     }, {"child 1:update", "child 2:update", "2:update"}},
    {"AwaitedHandleCheckedInTheNextFrameStep", [](Trace& t, bool&) -> Routine {
         RoutineHandle other = RoutineScheduler::Instance().Run(EndsAtEndOfFrame2());
         // Unlike a directly awaited routine, a handle is only looked at in the next-frame step.
         // The other routine ends after frame 2's render, so this one goes on in frame 3.
         co_await other;
         t.push_back(clock_.Where());
     }, {"3:update"}},
};

enum class Runner { Component, Scheduler };

// Each of the 10 wait cases runs under both runners, 20 tests in all, and must leave the same
// trace in both.
class WaitKinds : public RoutineWorld, public ::testing::WithParamInterface<std::tuple<WaitCase, Runner>> {};

TEST_P(WaitKinds, ResumeAtTheirPlaceInTheFrame) {
    const auto& [c, runner] = GetParam();
    Trace trace;
    bool flag = false;
    stepper_->onUpdate = [&, runner = runner] {
        Routine r = c.body(trace, flag);
        if (runner == Runner::Component)
            StartRoutine(stepper_, std::move(r));
        else
            RoutineScheduler::Instance().Run(std::move(r));
    };
    // The latest expected resume is in frame 4; the frames after it would expose a surplus one.
    for (int f = 1; f <= 6; ++f) {
        // Frame 1's hook is the one that starts the routine, so it must not be replaced here.
        if (c.setFlagInFrame == f && f > 1) stepper_->onUpdate = [&] { flag = true; };
        if (c.setFlagInFrame == -f) stepper_->onUpdate = [&] { flag = false; };
        Frames(1);
    }
    EXPECT_EQ(trace, c.expected);
    EXPECT_TRUE(log_.Messages(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Routines, WaitKinds,
                         ::testing::Combine(::testing::ValuesIn(kWaitCases),
                                            ::testing::Values(Runner::Component, Runner::Scheduler)),
                         [](const auto& info) {
                             // Builds names such as "NextFrame_Component". GoogleTest accepts only
                             // letters, digits and underscores, and the names must be unique.
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Runner::Component ? "_Component" : "_Scheduler");
                         });

TEST_F(RoutineWorld, RoutineStartedBetweenFramesResumesInTheNextFramesRoutineStep) {
    Trace trace;
    // The body gets what it needs as parameters, which are kept in the coroutine's frame. Captures
    // would live in the lambda object, a temporary that is gone after this statement while the
    // routine still waits.
    RoutineScheduler::Instance().Run([](Trace& t) -> Routine {
        t.push_back(clock_.Where());
        co_await NextFrame{};
        t.push_back(clock_.Where());
        co_await EndOfFrame{};
        t.push_back(clock_.Where());
    }(trace));
    EXPECT_EQ(trace, Trace{"0:idle"});  // ran at once, up to its first wait
    Frames(1);
    EXPECT_EQ(trace, (Trace{"0:idle", "1:update", "1:render"}));
}

TEST_F(RoutineWorld, ComponentRoutinesResumeBeforeSchedulerRoutines) {
    Trace trace;
    auto body = [](Trace& t, std::string who) -> Routine {
        co_await NextFrame{};
        t.push_back(who);
    };
    // Started first yet expected last, so the result can't come from the order of starting.
    RoutineScheduler::Instance().Run(body(trace, "scheduler"));
    StartRoutine(stepper_, body(trace, "component"));
    Frames(1);
    EXPECT_EQ(trace, (Trace{"component", "scheduler"}));
}

// ---- the component runner ----

struct EndCase {
    const char* name;
    std::function<void(Engine&, Component*)> end;
    // Resumes counted over both routines after the end was requested; 0 means that neither runs
    // again.
    int resumesBeforeItTakesEffect = 0;
};

const EndCase kEndCases[] = {
    {"Disabled", [](Engine&, Component* c) { c->set_enabled(false); }},
    {"ObjectDeactivated", [](Engine&, Component* c) { c->sceneObject()->SetActive(false); }},
    {"ParentDeactivated", [](Engine& e, Component* c) {
         // The component stays enabled and its own object stays active; only the parent is
         // switched off.
         auto* parent = SceneObject::Create(*e.activeScene(), "Parent");
         c->transform()->SetParent(parent->transform());
         parent->SetActive(false);
     }},
    // Destroy takes effect at the end of the next frame, so both routines run once more.
    {"DestroyedAtEndOfFrame", [](Engine&, Component* c) { Destroy(c->sceneObject()); }, 2},
    {"DestroyedAtOnce", [](Engine&, Component* c) { DestroyImmediate(c); }},
    {"StopAllRoutines", [](Engine&, Component* c) { StopAllRoutines(c); }},
};

class RunnerEnds : public RoutineWorld, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RunnerEnds, EveryRoutineOfTheComponentEndsAndIsReleased) {
    Component* c = MakeComponent("Owner");
    int resumes = 0;
    bool released[2] = {false, false};
    auto body = [](int& n, bool* released) -> Routine {
        // The loop never exits, so the sentinel can only be destroyed together with the
        // coroutine's frame.
        Sentinel s{released};
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    };
    auto eof = [](int& n, bool* released) -> Routine {
        Sentinel s{released};
        for (;;) {
            co_await EndOfFrame{};
            ++n;
        }
    };
    StartRoutine(c, body(resumes, &released[0]));
    StartRoutine(c, eof(resumes, &released[1]));
    Frames(2);
    // Two routines resumed once in each of two frames: 2 × 2 = 4.
    ASSERT_EQ(resumes, 4);
    GetParam().end(engine_, c);
    Frames(3);
    // A routine that survived would add one resume in each of the three frames. Only the delayed
    // destroy allows two more, giving 6.
    EXPECT_EQ(resumes, 4 + GetParam().resumesBeforeItTakesEffect);
    EXPECT_TRUE(released[0]);
    EXPECT_TRUE(released[1]);
}

INSTANTIATE_TEST_SUITE_P(Routines, RunnerEnds, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineWorld, StopRoutineEndsOnlyThatRoutine) {
    int a = 0, b = 0;
    auto loop = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    };
    RoutineHandle ha = StartRoutine(stepper_, loop(a));
    RoutineHandle hb = StartRoutine(stepper_, loop(b));
    Frames(1);
    StopRoutine(stepper_, ha);
    Frames(2);
    // One resume in the first frame and none after the stop, while the other loop reaches 1 + 2 =
    // 3.
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    EXPECT_FALSE(IsRoutineRunning(stepper_, ha));
    EXPECT_TRUE(IsRoutineRunning(stepper_, hb));
}

TEST_F(RoutineWorld, DisablingTheComponentDuringItsRoutinesFirstStepStopsIt) {
    Component* c = MakeComponent("Owner");
    bool resumed = false;
    StartRoutine(c, [](Component* self, bool& resumed) -> Routine {
        // Runs inside StartRoutine, before the routine has reached a wait, so the runner has to
        // notice the change when the first step returns.
        self->set_enabled(false);
        co_await NextFrame{};
        resumed = true;
    }(c, resumed));
    Frames(2);
    EXPECT_FALSE(resumed);
}

TEST_F(RoutineWorld, RoutineCannotStartOnAnInactiveComponent) {
    Component* c = MakeComponent("Sleeper");
    c->sceneObject()->SetActive(false);
    bool ran = false;
    RoutineHandle h = StartRoutine(c, [](bool& ran) -> Routine {
        ran = true;
        co_return;
    }(ran));
    EXPECT_FALSE(h);
    // Calling the lambda only creates the routine. Its body begins when a runner takes it, and
    // here none did.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log_.Contains("Routine couldn't be started because 'Sleeper' is not active and enabled"));
}

TEST_F(RoutineWorld, RoutineThatDestroysItsOwnComponentEndsAtItsNextWait) {
    Component* c = MakeComponent("Owner");
    int steps = 0;
    StartRoutine(c, [](Component* self, int& steps) -> Routine {
        co_await NextFrame{};
        ++steps;
        // The component goes while its routine is still executing, so the coroutine's frame has to
        // last until the step suspends. The count stops at 2 because the second wait never
        // resumes.
        DestroyImmediate(self->sceneObject());
        ++steps;  // this step still finishes
        co_await NextFrame{};
        ++steps;
    }(c, steps));
    Frames(3);
    EXPECT_EQ(steps, 2);
}

// ---- the shared scheduler ----

TEST_F(RoutineWorld, KillAllReachesSchedulerRoutinesOfEveryOwnerButNotComponentRunners) {
    Component* a = MakeComponent("A");
    Component* b = MakeComponent("B");
    auto& scheduler = RoutineScheduler::Instance();
    // The first three belong to scheduler routines owned by a, by b and by nobody; the last
    // belongs to a routine on component a.
    int counts[4] = {};
    auto loop = [](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    };
    RoutineHandle ha = scheduler.Run(loop(counts[0]), a);
    RoutineHandle hb = scheduler.Run(loop(counts[1]), b);
    RoutineHandle hn = scheduler.Run(loop(counts[2]));
    StartRoutine(a, loop(counts[3]));
    Frames(1);
    // The routine started on the component is not among those the scheduler counts.
    EXPECT_EQ(scheduler.count(), 3);
    // Killed from inside a routine of another owner, as a turn-off operation does.
    StartRoutine(b, []() -> Routine {
        RoutineScheduler::Instance().KillAll();
        co_return;
    }());
    Frames(2);
    // KillAll ran before the next frame, so the scheduler's loops stay at 1 while the component's
    // loop goes on to 1 + 2 = 3.
    EXPECT_EQ((std::vector<int>(counts, counts + 4)), (std::vector<int>{1, 1, 1, 3}));
    EXPECT_FALSE(scheduler.IsRunning(ha));
    EXPECT_FALSE(scheduler.IsRunning(hb));
    EXPECT_FALSE(scheduler.IsRunning(hn));
    EXPECT_EQ(scheduler.count(), 0);
}

TEST_F(RoutineWorld, RoutineThatKillsAllStopsItselfAtItsNextWait) {
    int after = 0;
    RoutineHandle h = RoutineScheduler::Instance().Run([](int& after) -> Routine {
        co_await NextFrame{};
        RoutineScheduler::Instance().KillAll();
        ++after;  // the current step runs to its end
        co_await NextFrame{};
        ++after;
    }(after));
    Frames(3);
    // Only the increment after KillAll counts. A second one would mean the routine had resumed
    // from its later wait.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(RoutineScheduler::Instance().IsRunning(h));
}

TEST_F(RoutineWorld, KillEndsOneRoutineAndReleasesItsFrame) {
    bool released = false;
    auto& scheduler = RoutineScheduler::Instance();
    RoutineHandle h = scheduler.Run([](bool* r) -> Routine {
        Sentinel s{r};
        co_await Until{[] { return false; }};
    }(&released));
    EXPECT_TRUE(scheduler.IsRunning(h));
    scheduler.Kill(h);
    // Released by Kill itself; no frame has been stepped in this test.
    EXPECT_TRUE(released);
    EXPECT_FALSE(scheduler.IsRunning(h));
    // A handle of an ended routine never names the routine that reuses its slot.
    RoutineHandle next = scheduler.Run([]() -> Routine { co_await NextFrame{}; }());
    // The slot has to be the same, or the two checks below would not show that an old handle is
    // told apart from a new one on that slot.
    EXPECT_EQ(next.slot, h.slot);
    EXPECT_FALSE(scheduler.IsRunning(h));
    EXPECT_TRUE(scheduler.IsRunning(next));
}

TEST_F(RoutineWorld, RoutineWhoseOwnerIsDestroyedEndsWithoutResuming) {
    Stepper* owner = static_cast<Stepper*>(MakeComponent("Owner"));
    bool released = false;
    int resumes = 0;
    RoutineHandle h = RoutineScheduler::Instance().Run([](Stepper* o, int& n, bool* r) -> Routine {
        Sentinel s{r};
        for (;;) {
            // Shorter than a frame of 1/60 s, about 0.0167 s, so the wait is over in each frame
            // and two frames give two resumes.
            co_await Seconds{0.01f};
            o->onUpdate = nullptr;  // touches the owner: must never run once it is freed
            ++n;
        }
    }(owner, resumes, &released), owner->sceneObject());
    Frames(2);
    EXPECT_EQ(resumes, 2);
    DestroyImmediate(owner->sceneObject());
    EXPECT_TRUE(RoutineScheduler::Instance().IsRunning(h));  // ends at its next resume
    // The scheduler finds the owner gone when the wait falls due and destroys the coroutine's
    // frame without entering the body, so the count stays at 2.
    Frames(1);
    EXPECT_EQ(resumes, 2);
    EXPECT_TRUE(released);
    EXPECT_FALSE(RoutineScheduler::Instance().IsRunning(h));
}

TEST_F(RoutineWorld, SchedulerRoutinesRunOnAcrossSceneLoads) {
    int resumes = 0;
    RoutineScheduler::Instance().Run([](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    }(resumes));
    Frames(1);
    // The fixture's scene_, stepperObject_ and stepper_ belong to this scene and must not be used
    // after it is unloaded.
    engine_.UnloadScene(*scene_);
    Scene& next = engine_.CreateScene("Next");
    SceneObject::Create(next, "Stepper")->AddComponent<Stepper>();
    Frames(2);
    EXPECT_EQ(resumes, 3);
}

// ---- failures ----

TEST_F(RoutineWorld, RoutineThatThrowsIsEndedWithAnErrorAndOthersGoOn) {
    int other = 0;
    auto& scheduler = RoutineScheduler::Instance();
    scheduler.Run([](int& n) -> Routine {
        for (;;) {
            co_await NextFrame{};
            ++n;
        }
    }(other));
    RoutineHandle bad = scheduler.Run([]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }(), stepperObject_);
    RoutineHandle early;
    EXPECT_NO_THROW(early = StartRoutine(stepper_, []() -> Routine {
        throw std::runtime_error("at once");
        // Never reached, but its presence makes the lambda a coroutine. Without it the exception
        // would be thrown by the call itself, before StartRoutine.
        co_return;
    }()));
    Frames(2);
    EXPECT_EQ(other, 2);
    EXPECT_FALSE(scheduler.IsRunning(bad));
    EXPECT_FALSE(IsRoutineRunning(stepper_, early));
    // The order is that of the throws: the component's routine fails inside StartRoutine, the
    // scheduler's only in the first frame. The wording also tells a component's routine from one
    // with an owner object.
    EXPECT_EQ(log_.Messages(LogLevel::Error),
              (std::vector<std::string>{"Exception in routine of component on 'Stepper': at once",
                                        "Exception in routine of 'Stepper': boom"}));
}

TEST_F(RoutineWorld, ThrowInsideAnAwaitedRoutineEndsTheAwaitingOneToo) {
    bool parentGoesOn = false;
    RoutineHandle h = RoutineScheduler::Instance().Run([](bool& goesOn) -> Routine {
        co_await []() -> Routine {
            co_await NextFrame{};
            throw std::logic_error("inner");
        }();
        goesOn = true;
    }(parentGoesOn));
    Frames(2);
    EXPECT_FALSE(parentGoesOn);
    EXPECT_FALSE(RoutineScheduler::Instance().IsRunning(h));
    // No owner was passed to Run, so the message names none.
    EXPECT_TRUE(log_.Contains("Exception in routine: inner"));
}

TEST_F(RoutineWorld, ThrowingConditionEndsTheRoutine) {
    int checks = 0;
    RoutineHandle h = RoutineScheduler::Instance().Run([](int& checks) -> Routine {
        co_await Until{[&] {
            // The exception comes from the condition and not from the routine's own statements.
            // The count stays at 2 over three frames because the throwing check is the last.
            if (++checks == 2) throw std::runtime_error("bad condition");
            return false;
        }};
    }(checks));
    Frames(3);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(RoutineScheduler::Instance().IsRunning(h));
    EXPECT_TRUE(log_.Contains("Exception in routine: bad condition"));
}

TEST_F(RoutineWorld, StoppingAnAwaitingRoutineReleasesTheAwaitedOne) {
    bool parentReleased = false, childReleased = false;
    RoutineHandle h = StartRoutine(stepper_, [](bool* p, bool* c) -> Routine {
        Sentinel s{p};
        co_await [](bool* c) -> Routine {
            Sentinel s{c};
            // Far longer than the single frame stepped, so the child is still waiting when its
            // parent is stopped. Both sentinels can then only be set by the release of the two
            // frames.
            co_await Seconds{100};
        }(c);
    }(&parentReleased, &childReleased));
    Frames(1);
    StopRoutine(stepper_, h);
    EXPECT_TRUE(parentReleased);
    EXPECT_TRUE(childReleased);
}

}  // namespace
