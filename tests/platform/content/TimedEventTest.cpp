/*
 * Checks the frames in which a timed event fires for several pairs of delay and interval. Each
 * case steps a fresh engine ten times by 0.1 s and records the frame number at every raise.
 */
#include <gtest/gtest.h>

#include "ContentFixtures.h"
#include "platform/content/TimedEvent.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

struct Timing {
    const char* name;
    float delay;
    // Zero means the event is raised once and doesn't repeat.
    float interval;
    std::vector<long> frames;  // frames (at 0.1 s each) in which the event is raised, over 10 frames
};

class TimedEvents : public ::testing::TestWithParam<Timing> {};

TEST_P(TimedEvents, RaiseAfterTheDelayThenEveryInterval) {
    Engine engine;
    engine.CreateScene("S");
    auto* timer = SceneObject::Create("timer")->AddComponent<TimedEvent>();
    auto* probe = SceneObject::Create("probe")->AddComponent<Probe>();
    timer->delay = GetParam().delay;
    timer->interval = GetParam().interval;
    // An authored call and a code listener hang on the same event, so the poke count and the
    // recorded frames must agree.
    timer->onTime.calls.push_back({Ref<Object>(probe), "Poke", {}});
    std::vector<long> raised;
    timer->onTime.AddListener([&] { raised.push_back(Time::frameCount()); });
    // With delay 0.2 and interval 0.3 the event is due at 0.2, 0.5 and 0.8 s, hence frames 2, 5
    // and 8; the next, at 1.1 s, lies beyond the run.
    for (int i = 0; i < 10; ++i) engine.Step(0.1);
    EXPECT_EQ(raised, GetParam().frames);
    EXPECT_EQ(probe->pokes, static_cast<int>(GetParam().frames.size()));
}

INSTANTIATE_TEST_SUITE_P(Cases, TimedEvents,
                         ::testing::Values(Timing{"AtOnce", 0, 0, {1}}, Timing{"Once", 0.3f, 0, {3}},
                                           Timing{"Repeating", 0.2f, 0.3f, {2, 5, 8}},
                                           Timing{"BeyondTheRun", 5, 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
