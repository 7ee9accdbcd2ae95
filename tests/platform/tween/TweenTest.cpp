/*
 * Runs tweens on a real engine, stepped by hand in frames of a quarter second, and checks values,
 * callbacks and whether a tween still counts as running. Starting a tween changes nothing by
 * itself; values move and callbacks fire as the engine steps, except for a completion requested on
 * cancel. Tables cover the kinds of tween, their schedules and the ways to cancel, each run
 * through one shared test body. Single tests then cover lifetime, pausing, failing callbacks and
 * spline paths. With steps exact in binary, the expected numbers follow from counting frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/IColorTarget.h"
#include "platform/tween/Tweens.h"

using namespace arbook;

namespace {

// A graphic with a main colour and one material property, as UI and render types will be.
class Swatch : public Component, public IColorTarget {
public:
    Color main{1, 0, 0, 1};
    Color base{0, 0, 0, 0};
    // Any property other than "_BaseColor", including an empty one, means the main colour. Reading
    // and writing must choose alike, or a tween would start from one colour and change the other.
    Color GetColor(std::string_view property) const override { return property == "_BaseColor" ? base : main; }
    void SetColor(std::string_view property, const Color& c) override { (property == "_BaseColor" ? base : main) = c; }
};

constexpr double kDt = 0.25;  // exact in binary, so frame counts are exact

// Gives each test its own engine with one scene and one object at the origin, and captures the log
// so that tests can check for errors or for silence.
class TweenWorld : public ::testing::Test {
protected:
    TweenWorld() {
        Log::SetStderr(false);
        scene_ = &engine_.CreateScene("S");
        object_ = SceneObject::Create(*scene_, "Object");
    }
    // Four frames make one second, the length of many tweens here, so each frame moves such a
    // tween on by a quarter.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step(kDt);
    }
    Engine engine_;
    Scene* scene_ = nullptr;
    SceneObject* object_ = nullptr;
    LogCapture log_;
};

// Compares all four components, so a tween that disturbs a component it should leave alone fails
// too.
void ExpectNear(const Vec4& a, const Vec4& b, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1e-4f) << what << " [" << i << "]";
}

// ---- every kind: value half-way (2 of 4 frames) and at the end ----

struct KindCase {
    const char* name;
    // Prepares the object before the tween is created; null when a fresh object will do.
    std::function<void(SceneObject*)> setup;
    std::function<Tween(SceneObject*, Vec4* seen)> start;  // `seen` gets what update passes
    std::function<Vec4(SceneObject*)> probe;                 // empty: probe `seen`
    Vec4 half, end;
};

// Pads with a zero w so that vectors, angles and colours share one comparison.
Vec4 V(const Vec3& v) { return Vec4(v, 0); }
// Reads local angles. The cases using it have no parent, so world rotations show up the same.
Vec4 Euler(SceneObject* o) { return V(o->transform()->localEulerAngles()); }

// Each tween lasts one second, so half is the value after two frames. The short way from 350 to 10
// degrees is 20 degrees through 0, so half-way is 0, where plain interpolation would give 180.
// Rotating around an axis keeps the full angle instead: 270 passes 135.
const KindCase kKinds[] = {
    {"ValueFloat", nullptr,
     [](SceneObject* o, Vec4* s) { return Tweens::Value(o, 2.f, 4.f, 1).OnUpdate([s](float v) { s->x = v; }); },
     nullptr, {3, 0, 0, 0}, {4, 0, 0, 0}},
    {"ValueVector", nullptr,
     [](SceneObject*, Vec4* s) {
         // Has no owner object: a value tween runs without one.
         return Tweens::Value(nullptr, Vec3(0), Vec3(2, 4, 6), 1).OnUpdate([s](const Vec3& v) { *s = V(v); });
     },
     nullptr, {1, 2, 3, 0}, {2, 4, 6, 0}},
    {"ValueColour", nullptr,
     [](SceneObject* o, Vec4* s) {
         return Tweens::Value(o, Colors::black, Colors::white, 1).OnUpdate([s](const Color& c) { *s = c; });
     },
     nullptr, {0.5, 0.5, 0.5, 1}, {1, 1, 1, 1}},
    {"MoveWorldUnderAMovedParent",
     [](SceneObject* o) {
         auto* parent = SceneObject::Create(*o->scene(), "Parent");
         parent->transform()->set_position({10, 0, 0});
         // Keeps the local position at zero, so the object starts at x = 10 in the world. The
         // world target 12 then gives 11 half-way.
         o->transform()->SetParent(parent->transform(), false);
     },
     [](SceneObject* o, Vec4*) { return Tweens::Move(o, {12, 2, 0}, 1); },
     [](SceneObject* o) { return V(o->transform()->position()); }, {11, 1, 0, 0}, {12, 2, 0, 0}},
    {"MoveLocal", nullptr, [](SceneObject* o, Vec4*) { return Tweens::MoveLocal(o, {0, 0, 4}, 1); },
     [](SceneObject* o) { return V(o->transform()->localPosition()); }, {0, 0, 2, 0}, {0, 0, 4, 0}},
    {"MoveOneAxisLeavesTheOthers",
     [](SceneObject* o) { o->transform()->set_position({1, 1, 1}); },
     [](SceneObject* o, Vec4*) { return Tweens::MoveY(o, 3, 1); },
     [](SceneObject* o) { return V(o->transform()->position()); }, {1, 2, 1, 0}, {1, 3, 1, 0}},
    {"MoveLocalOneAxis", nullptr, [](SceneObject* o, Vec4*) { return Tweens::MoveLocalX(o, -2, 1); },
     [](SceneObject* o) { return V(o->transform()->localPosition()); }, {-1, 0, 0, 0}, {-2, 0, 0, 0}},
    {"Scale", [](SceneObject* o) { o->transform()->set_localScale(Vec3(0)); },
     [](SceneObject* o, Vec4*) { return Tweens::Scale(o, {2, 2, 2}, 1); },
     [](SceneObject* o) { return V(o->transform()->localScale()); }, {1, 1, 1, 0}, {2, 2, 2, 0}},
    {"ScaleOneAxis", nullptr, [](SceneObject* o, Vec4*) { return Tweens::ScaleY(o, 0, 1); },
     [](SceneObject* o) { return V(o->transform()->localScale()); }, {1, 0.5, 1, 0}, {1, 0, 1, 0}},
    {"RotateLocalToEuler", nullptr, [](SceneObject* o, Vec4*) { return Tweens::RotateLocal(o, {0, 90, 0}, 1); },
     Euler, {0, 45, 0, 0}, {0, 90, 0, 0}},
    {"RotateTakesTheShortWayRound", [](SceneObject* o) { o->transform()->set_eulerAngles({0, 350, 0}); },
     [](SceneObject* o, Vec4*) { return Tweens::Rotate(o, {0, 10, 0}, 1); }, Euler, {0, 0, 0, 0}, {0, 10, 0, 0}},
    {"RotateAroundBeyondAHalfTurn", nullptr,
     [](SceneObject* o, Vec4*) { return Tweens::RotateAroundLocal(o, {0, 1, 0}, 270, 1); }, Euler,
     {0, 135, 0, 0}, {0, 270, 0, 0}},
    {"RotateAroundWorldAxis", nullptr,
     [](SceneObject* o, Vec4*) { return Tweens::RotateAround(o, {0, 0, 1}, 90, 1); }, Euler,
     {0, 0, 45, 0}, {0, 0, 90, 0}},
    {"ColourOfTheGraphic", [](SceneObject* o) { o->AddComponent<Swatch>(); },
     [](SceneObject* o, Vec4*) { return Tweens::ColorTo(o, {0, 0, 1, 0}, 1); },
     [](SceneObject* o) { return o->GetComponent<Swatch>()->main; }, {0.5, 0, 0.5, 0.5}, {0, 0, 1, 0}},
    {"AlphaOfAMaterialPropertyKeepsItsColour",
     [](SceneObject* o) { o->AddComponent<Swatch>()->base = {0.2f, 0.4f, 0.6f, 0}; },
     [](SceneObject* o, Vec4*) { return Tweens::AlphaTo(o, 1, 1, "_BaseColor"); },
     [](SceneObject* o) { return o->GetComponent<Swatch>()->base; }, {0.2, 0.4, 0.6, 0.5}, {0.2, 0.4, 0.6, 1}},
    {"PathThroughItsPoints", nullptr,
     [](SceneObject* o, Vec4*) {
         // The points are symmetric about the middle one, so half the path length falls exactly on
         // (1, 0, 1). The array is gone once the lambda returns, before the first frame runs.
         const Vec3 pts[] = {{0, 0, 0}, {1, 0, 1}, {2, 0, 0}};
         return Tweens::MoveSpline(o, pts, 1);
     },
     [](SceneObject* o) { return V(o->transform()->position()); }, {1, 0, 1, 0}, {2, 0, 0, 0}},
};

// TweenWorld is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class Kinds : public TweenWorld, public ::testing::WithParamInterface<KindCase> {};

TEST_P(Kinds, ReachHalfWayAndThenTheirTarget) {
    const auto& c = GetParam();
    if (c.setup) c.setup(object_);
    Vec4 seen(0);
    Tween tw = c.start(object_, &seen);
    ASSERT_TRUE(tw);
    // Reads the value afresh at each call, from the object or, for value tweens, from what the
    // update callback last stored.
    auto probe = [&] { return c.probe ? c.probe(object_) : seen; };
    Frames(2);
    ExpectNear(probe(), c.half, "half-way");
    EXPECT_TRUE(Tweens::IsTweening(tw.id()));
    Frames(2);
    ExpectNear(probe(), c.end, "end");
    // The tween is already gone in the frame that reached the end, not one frame later.
    EXPECT_FALSE(Tweens::IsTweening(tw.id()));
}

INSTANTIATE_TEST_SUITE_P(Tweens, Kinds, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- timing, delays, loops ----

struct Recorder {
    std::vector<std::string> events;
    // Values are cut to four characters, so 0.5 is recorded as "0.50". The callbacks hold a
    // pointer to this recorder, so it has to outlive the last frame stepped.
    Tween& Hook(Tween& tw) {
        tw.OnStart([this] { events.push_back("start"); })
            .OnUpdate([this](float v) { events.push_back(std::to_string(v).substr(0, 4)); })
            .OnComplete([this] { events.push_back("complete"); });
        return tw;
    }
};

struct ScheduleCase {
    const char* name;
    std::function<void(Tween&)> options;  // on a 0 -> 1 value tween of 0.5 s
    std::vector<std::string> expected;    // over 8 frames of 0.25 s
};

using Events = std::vector<std::string>;

// The tween lasts 0.5 s, so a frame moves it by half. A 0.5 s delay uses up two frames exactly, so
// the tween starts in the second with nothing left over and reports 0.00. A 0.125 s delay leaves
// half of the first frame, which is 0.25 of the tween; then come 0.75 and a last step held at
// 1.00. A ping-pong count of 1 covers one way there and back.
const ScheduleCase kSchedules[] = {
    {"FirstStepInTheNextFrameAndCompletionAfterTheLastUpdate", [](Tween&) {},
     {"start", "0.50", "1.00", "complete"}},
    {"DelayCountsBeforeTheStart", [](Tween& t) { t.SetDelay(0.5f); },
     {"start", "0.00", "0.50", "1.00", "complete"}},
    {"DelayLeftOverMovesTheTweenOnInTheSameFrame", [](Tween& t) { t.SetDelay(0.125f); },
     {"start", "0.25", "0.75", "1.00", "complete"}},
    {"LoopCountRestartsFromTheStart", [](Tween& t) { t.SetLoopCount(2); },
     {"start", "0.50", "1.00", "0.50", "1.00", "complete"}},
    {"PingPongComesBack", [](Tween& t) { t.SetLoopPingPong(1); },
     {"start", "0.50", "1.00", "0.50", "0.00", "complete"}},
    {"EndlessPingPongNeverCompletes", [](Tween& t) { t.SetLoopPingPong(); },
     {"start", "0.50", "1.00", "0.50", "0.00", "0.50", "1.00", "0.50", "0.00"}},
    {"EasedByTheCurve", [](Tween& t) { t.SetEase(Ease::InQuad); }, {"start", "0.25", "1.00", "complete"}},
};

class Schedules : public TweenWorld, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(Schedules, RunFrameByFrame) {
    Recorder rec;
    Tween tw = Tweens::Value(object_, 0.f, 1.f, 0.5f);
    rec.Hook(tw);
    // Options are set after the callbacks but before the first frame, and they still take effect.
    GetParam().options(tw);
    EXPECT_TRUE(rec.events.empty());  // nothing runs when started
    Frames(8);
    EXPECT_EQ(rec.events, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Tweens, Schedules, ::testing::ValuesIn(kSchedules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenWorld, TransformTweenStartsFromWhereTheObjectIsWhenItsDelayEnds) {
    Tweens::MoveX(object_, 10, 1).SetDelay(0.5f);
    Frames(1);
    object_->transform()->set_position({6, 0, 0});
    Frames(3);  // the delay ends in frame 2, then two quarters of the way from 6
    // From 6 towards 10, half-way is 8. Had the start been read when the tween was created, at x =
    // 0, this would be 5.
    EXPECT_NEAR(object_->transform()->position().x, 8, 1e-4f);
}

TEST_F(TweenWorld, TweenStartedByACompletionMovesFromTheNextFrame) {
    object_->transform()->set_localScale(Vec3(0));
    Tweens::Scale(object_, Vec3(0.2f), 0.25f).OnComplete([o = object_] { Tweens::Scale(o, Vec3(20), 1); });
    Frames(1);
    EXPECT_NEAR(object_->transform()->localScale().x, 0.2f, 1e-5f);
    // The second tween exists by now but has not moved, or the scale above would already be past
    // 0.2.
    EXPECT_TRUE(Tweens::IsTweening(object_));
    Frames(1);
    // It starts from the 0.2 that the first tween reached, so a quarter of the remaining 19.8 is
    // added, giving 5.15.
    EXPECT_NEAR(object_->transform()->localScale().x, 0.2f + 19.8f / 4, 1e-4f);
}

// ---- cancelling ----

struct CancelCase {
    const char* name;
    // Gets both the id and the object, so each row can cancel by whichever it tests.
    std::function<void(int id, SceneObject* object)> cancel;
    int completions;
};

const CancelCase kCancels[] = {
    {"ByIdWithoutCompletion", [](int id, SceneObject*) { Tweens::Cancel(id); }, 0},
    {"ByIdWithCompletion", [](int id, SceneObject*) { Tweens::Cancel(id, true); }, 1},
    {"ByObjectWithoutCompletion", [](int, SceneObject* o) { Tweens::Cancel(o); }, 0},
    {"ByObjectWithCompletion", [](int, SceneObject* o) { Tweens::Cancel(o, true); }, 1},
    {"All", [](int, SceneObject*) { Tweens::CancelAll(); }, 0},
};

class Cancels : public TweenWorld, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(Cancels, StopTheTweenWhereItIs) {
    int completions = 0, updates = 0;
    int id = Tweens::MoveX(object_, 4, 1)
                 .OnUpdate([&] { ++updates; })
                 .OnComplete([&] { ++completions; })
                 .id();
    // One frame takes x a quarter of the way from 0 to 4, so the tween is cancelled at x = 1.
    Frames(1);
    GetParam().cancel(id, object_);
    EXPECT_EQ(completions, GetParam().completions);  // at once, when asked for
    EXPECT_FALSE(Tweens::IsTweening(id));
    EXPECT_FALSE(Tweens::IsTweening(object_));
    Frames(4);
    // Asking for completion calls only the completion callback: there is no further update, and
    // later frames add neither.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, GetParam().completions);
    EXPECT_NEAR(object_->transform()->position().x, 1, 1e-5f);  // not snapped to the end
}

INSTANTIATE_TEST_SUITE_P(Tweens, Cancels, ::testing::ValuesIn(kCancels),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenWorld, CancelByObjectLeavesOtherObjectsTweens) {
    auto* other = SceneObject::Create(*scene_, "Other");
    Tweens::MoveX(object_, 4, 1);
    Tweens::ScaleX(object_, 4, 1);
    // Tweens a different object on the same axis, so cancelling by object must go by the owner and
    // not by the kind of tween.
    int kept = Tweens::MoveX(other, 4, 1).id();
    Tweens::Cancel(object_);
    EXPECT_FALSE(Tweens::IsTweening(object_));
    EXPECT_TRUE(Tweens::IsTweening(other));
    EXPECT_TRUE(Tweens::IsTweening(kept));
}

TEST_F(TweenWorld, StaleIdDoesNotReachTheTweenThatReusesItsSlot) {
    int old = Tweens::Value(object_, 0.f, 1.f, 0.25f).id();
    Frames(2);  // completed and released
    int fresh = Tweens::Value(object_, 0.f, 1.f, 1).id();
    // Ids must differ even when the slot is used again, or cancelling with the old one would stop
    // the new tween.
    EXPECT_NE(old, fresh);
    Tweens::Cancel(old);
    EXPECT_TRUE(Tweens::IsTweening(fresh));
}

TEST_F(TweenWorld, TweenCancelledInItsOwnUpdateStopsThere) {
    int updates = 0, completions = 0;
    int id = 0;
    // The callback reads id by reference. That works because no update runs before the first
    // frame, by which time id has been assigned. The tween lasts a single frame, so this update is
    // also its last, and the cancel must still prevent the completion due right after it.
    id = Tweens::Value(object_, 0.f, 1.f, 0.25f)
             .OnUpdate([&] {
                 ++updates;
                 Tweens::Cancel(id);
             })
             .OnComplete([&] { ++completions; })
             .id();
    Frames(3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenWorld, TweenOfADestroyedObjectEndsSilently) {
    int updates = 0, completions = 0;
    int id = Tweens::MoveX(object_, 4, 1).OnUpdate([&] { ++updates; }).OnComplete([&] { ++completions; }).id();
    Frames(1);
    // object_ must not be used after this, so the checks below rely on the id, the counters and
    // the log.
    DestroyImmediate(object_);
    EXPECT_FALSE(Tweens::IsTweening(id));
    Frames(4);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(log_.Messages().empty());
}

TEST_F(TweenWorld, ColourTweenEndsSilentlyWhenItsGraphicIsDestroyed) {
    auto* swatch = object_->AddComponent<Swatch>();
    int running = Tweens::AlphaTo(object_, 0, 1).id();
    // Still waiting after the first frame, so it covers the case where the graphic goes away
    // before the tween has started.
    int delayed = Tweens::ColorTo(object_, Colors::white, 1).SetDelay(1).id();
    Frames(1);
    DestroyImmediate(swatch);  // the delayed one never reads the freed graphic
    EXPECT_FALSE(Tweens::IsTweening(running));
    EXPECT_FALSE(Tweens::IsTweening(delayed));
    // Runs 1.5 s more, well past the end of the one-second delay, when a surviving tween would
    // read the graphic.
    Frames(6);
    EXPECT_TRUE(log_.Messages().empty());
}

// ---- pausing ----

TEST_F(TweenWorld, PauseAllHoldsRunningTweensButNotOnesStartedAfter) {
    Tweens::MoveX(object_, 4, 1);
    Frames(1);
    // Holds the tweens that exist at this moment; it is not a global switch, so the fade started
    // next runs normally.
    Tweens::PauseAll();
    auto* fade = SceneObject::Create(*scene_, "Fade");
    bool faded = false;
    Tweens::MoveX(fade, 1, 0.5f).OnComplete([&] { faded = true; });
    Frames(2);
    EXPECT_TRUE(faded);
    EXPECT_NEAR(object_->transform()->position().x, 1, 1e-5f);
    EXPECT_TRUE(Tweens::IsTweening(object_));  // paused tweens still count
    Tweens::ResumeAll();
    Frames(1);
    // Goes on from 1 to 2: the half second spent paused is not caught up.
    EXPECT_NEAR(object_->transform()->position().x, 2, 1e-5f);
}

TEST_F(TweenWorld, PauseAndResumeOneTween) {
    int id = Tweens::MoveX(object_, 4, 1).id();
    Tweens::Pause(id);
    Frames(2);
    // Paused before its first frame, the tween has never written the position, so an exact
    // comparison holds.
    EXPECT_EQ(object_->transform()->position().x, 0);
    Tweens::Resume(id);
    Frames(2);
    EXPECT_NEAR(object_->transform()->position().x, 2, 1e-5f);
}

// ---- failures ----

TEST_F(TweenWorld, ThrowingCallbackEndsItsTweenWithAnErrorAndOthersGoOn) {
    auto* other = SceneObject::Create(*scene_, "Other");
    Tweens::Value(object_, 0.f, 1.f, 1).OnUpdate([](float) { throw std::runtime_error("bad update"); });
    Tweens::MoveX(other, 4, 1);
    // The callback throws in the first frame. The second shows that it is not called again, since
    // the log must hold exactly one error.
    Frames(2);
    EXPECT_FALSE(Tweens::IsTweening(object_));
    EXPECT_NEAR(other->transform()->position().x, 2, 1e-5f);
    EXPECT_EQ(log_.Messages(LogLevel::Error), std::vector<std::string>{"Exception in tween callback: bad update"});
}

TEST_F(TweenWorld, ColourTweenOnAnObjectWithoutGraphicIsRefused) {
    Tween tw = Tweens::ColorTo(object_, Colors::white, 1);
    // A refused tween comes back empty and tests false, so callers can tell without reading the
    // log.
    EXPECT_FALSE(tw);
    EXPECT_FALSE(Tweens::IsTweening(object_));
    EXPECT_TRUE(log_.Contains("No colour target on 'Object' for a colour tween"));
}

TEST(CatmullRomSpline, IsWalkedAtConstantSpeedThroughUnevenPoints) {
    // Points bunched at the start: stepping by point count, a walker would crawl, then rush.
    const Vec3 pts[] = {{0, 0, 0}, {0.5f, 0, 0.2f}, {1, 0, 0}, {5, 0, 3}};
    CatmullRomSpline spline(pts);
    constexpr int kSteps = 400;
    float shortest = 1e9f, longest = 0;
    for (int i = 0; i < kSteps; ++i) {
        // Distance between neighbouring samples, 1/400 of the parameter apart. At constant speed
        // these are nearly equal; the longest may exceed the shortest by less than 5 percent.
        float step = glm::length(spline.Point((i + 1.0f) / kSteps) - spline.Point(static_cast<float>(i) / kSteps));
        shortest = std::min(shortest, step);
        longest = std::max(longest, step);
    }
    EXPECT_LT(longest / shortest, 1.05f);
    for (const Vec3& p : pts) {  // passes through every point
        float nearest = 1e9f;
        for (int i = 0; i <= kSteps; ++i)
            nearest = std::min(nearest, glm::length(spline.Point(static_cast<float>(i) / kSteps) - p));
        // Samples seldom land exactly on a point. The path is at least about 6.1 long, so samples
        // lie some 0.015 apart, and the tolerance allows for that.
        EXPECT_LT(nearest, 0.02f);
    }
}

TEST_F(TweenWorld, PathTweenCanFaceAlongThePath) {
    const Vec3 pts[] = {{0, 0, 0}, {0, 0, 5}, {5, 0, 5}};
    Tweens::MoveSpline(object_, pts, 1).SetOrientToPath(true);
    // Four frames finish the path, so the object faces along its end, where the last leg runs in
    // the +X direction.
    Frames(4);
    Vec3 f = object_->transform()->forward();
    EXPECT_NEAR(f.x, 1, 0.05f);
    EXPECT_NEAR(f.z, 0, 0.05f);
}

}  // namespace
