/*
 * Checks how animation data is evaluated and played, from single curves up to components that
 * drive a scene. The curve, track and bad-clip tests are tables of cases that need no engine: JSON
 * or raw keys go in, sampled values or one exact error text come out. The player tests build a
 * small scene, give clips to an Animation or Animator, step the engine in fixed time steps and
 * read the pose back from a child's transform. Clip events end up in a shared list of strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/timeline/Animation.h"
#include "platform/timeline/AnimationClip.h"
#include "platform/timeline/AnimationCurve.h"
#include "platform/timeline/Animator.h"

using namespace arbook;

namespace {

// Outlives a single test, so the Animated constructor empties it; an entry reads like "f2:step".
std::vector<std::string> heard;

class Listener : public Component {
public:
    void Hear(std::string what) { heard.push_back("f" + std::to_string(Time::frameCount()) + ":" + what); }
};

}  // namespace

// Clip JSON names its method as text, so an event can reach Hear only through this registration.
ARBOOK_REGISTER_COMPONENT(Listener, [](auto& t) { t.Method("Hear", &Listener::Hear); });

namespace {

// ---- curves ----

struct CurveCase {
    const char* name;
    const char* json;
    std::vector<std::pair<float, float>> samples;  // time, value
};

const CurveCase kCurves[] = {
    {"LinearBetweenKeysAndHeldOutside", R"({"keys": [[1, 0], [3, 4]]})", {{0, 0}, {1, 0}, {2, 2}, {3, 4}, {9, 4}}},
    {"ConstantStepsAtEachKey", R"({"keys": [[0, 1], [1, 5]], "interpolation": "constant"})", {{0.99f, 1}, {1, 5}}},
    // Flat ends ease in and out: the half-way value is exact, a quarter is below linear.
    {"SmoothEasesAtTheEnds", R"({"keys": [[0, 0], [2, 4]], "interpolation": "smooth"})", {{1, 2}, {0.5f, 0.625f}}},
    {"AuthoredTangentsAreHermite", R"({"keys": [{"time": 0, "value": 0, "out": 2}, {"time": 1, "value": 1, "in": 2}]})",
     {{0.5f, 0.5f}, {0.25f, 0.34375f}}},
};

class Curves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(Curves, EvaluateAsAuthored) {
    AnimationCurve c = AnimationCurve::Read(JsonCursor(nlohmann::json::parse(GetParam().json), "c.anim.json"));
    for (auto [t, v] : GetParam().samples) EXPECT_NEAR(c.Evaluate(t), v, 1e-5f) << "t = " << t;
}

INSTANTIATE_TEST_SUITE_P(Animation, Curves, ::testing::ValuesIn(kCurves),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- keyframe tracks (as model files keep them) ----

struct TrackCase {
    const char* name;
    KeyframeTrack track;
    std::vector<std::pair<float, std::vector<float>>> samples;  // time, values
};

// Values lie flat, key after key: times * components floats for step and linear tracks, three
// times that for cubic ones, whose keys carry two tangents as well. The caller has to keep to
// these sizes.
KeyframeTrack Track(KeyframeTrack::Channel c, KeyframeTrack::Interpolation i, int comps,
                    std::vector<float> times, std::vector<float> values) {
    KeyframeTrack t;
    t.channel = c;
    t.interpolation = i;
    t.components = comps;
    t.times = std::move(times);
    t.values = std::move(values);
    return t;
}

using Ch = KeyframeTrack::Channel;
using In = KeyframeTrack::Interpolation;
// Sine and cosine of 45 degrees: in the tracks' x, y, z, w order, a quarter turn about Y is (0,
// kHalf, 0, kHalf).
const float kHalf = 0.70710678f;

// The rotation case tells slerp from plain averaging, which would give (0, 0.5, 0, 0.5), too short
// for a unit quaternion.
const TrackCase kTracks[] = {
    {"StepHoldsEachKeyUntilTheNext",
     Track(Ch::Position, In::Step, 3, {0, 1}, {0, 0, 0, 2, 4, 6}),
     {{0.99f, {0, 0, 0}}, {1, {2, 4, 6}}, {5, {2, 4, 6}}}},
    {"LinearBetweenKeysAndHeldOutside",
     Track(Ch::Scale, In::Linear, 3, {1, 3}, {1, 1, 1, 3, 5, 1}),
     {{0, {1, 1, 1}}, {2, {2, 3, 1}}, {4, {3, 5, 1}}}},
    // Half-way from no turn to a half turn about Y: a quarter turn, on the sphere.
    {"LinearRotationsSlerp",
     Track(Ch::Rotation, In::Linear, 4, {0, 1}, {0, 0, 0, 1, 0, 1, 0, 0}),
     {{0.5f, {0, kHalf, 0, kHalf}}}},
    // In-tangent, value, out-tangent per key; tangents are per second and scaled by the 2 s span:
    // p(u) = (2u^3 - 3u^2 + 1) 0 + (u^3 - 2u^2 + u) 2 * 1 + (-2u^3 + 3u^2) 1 + (u^3 - u^2) 2 * 0,
    // so p(1/2) = 0.25 + 0.5 and p(1/4) = 0.28125 + 0.15625.
    {"CubicSplinesUseTheirTangents",
     Track(Ch::Position, In::CubicSpline, 1, {0, 2}, {0, 0, 1, 0, 1, 0}),
     {{1, {0.75f}}, {0.5f, {0.4375f}}, {2, {1}}}},
};

class KeyframeTracks : public ::testing::TestWithParam<TrackCase> {};

TEST_P(KeyframeTracks, EvaluateAsModelFilesDefineThem) {
    const KeyframeTrack& t = GetParam().track;
    for (const auto& [time, expected] : GetParam().samples) {
        // Evaluate writes through a bare pointer, so the buffer needs its full size before the
        // call.
        std::vector<float> v(size_t(t.components));
        t.Evaluate(time, v.data());
        for (size_t k = 0; k < v.size(); ++k)
            EXPECT_NEAR(v[k], expected[k], 1e-5f) << "t = " << time << ", value " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Animation, KeyframeTracks, ::testing::ValuesIn(kTracks),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadClipCase {
    const char* name;
    const char* json;
    const char* error;
};

// The path in a message leads to the offending value or, for a missing key, to the object that
// lacks it, hence the bare $ for the clip without a name.
const BadClipCase kBadClips[] = {
    {"UnknownWrap", R"({"name": "Walk", "wrap": "bounce"})",
     "walk.anim.json: $.wrap: unknown wrap \"bounce\" (once, loop, pingPong, clampForever)"},
    {"NoName", R"({"length": 1})", "walk.anim.json: $: missing \"name\""},
    {"EventArgumentNotAValue", R"({"name": "Walk", "events": [{"time": 0, "method": "Hear", "args": [[1]]}]})",
     "walk.anim.json: $.events[0].args[0]: expected null, a boolean, a number or a string, got an array"},
    {"NegativeEventTime", R"({"name": "Walk", "events": [{"time": -1, "method": "Hear"}]})",
     "walk.anim.json: $.events[0].time: a time cannot be negative"},
};

class BadClips : public ::testing::TestWithParam<BadClipCase> {};

TEST_P(BadClips, FailWithOneErrorNamingFileAndPath) {
    try {
        AnimationClip::Read(nlohmann::json::parse(GetParam().json), "walk.anim.json");
        FAIL() << "loaded";
    } catch (const ContentError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().error);
    }
}

INSTANTIATE_TEST_SUITE_P(Animation, BadClips, ::testing::ValuesIn(kBadClips),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- players ----

std::shared_ptr<AnimationClip> Clip(const char* json) {
    return AnimationClip::Read(nlohmann::json::parse(json), "test.anim.json");
}

// Gives each test a fresh engine with "Animal", which carries the Listener and later the player,
// and its child "Body". Curve paths start at the player's object, so the clips below say just
// "Body".
class Animated : public ::testing::Test {
protected:
    Animated() {
        Log::SetStderr(false);
        heard.clear();
        Scene& scene = engine_.CreateScene("Safari");
        object_ = SceneObject::Create(scene, "Animal");
        object_->AddComponent<Listener>();
        body_ = SceneObject::Create(scene, "Body", object_->transform());
    }
    // A step of 0.25 is exact in binary, so four frames add up to one second without rounding and
    // clip ends fall exactly on a frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine_.Step(0.25);
    }
    float Y() const { return body_->transform()->localPosition().y; }

    Engine engine_;
    SceneObject* object_ = nullptr;
    SceneObject* body_ = nullptr;
    LogCapture log_;
};

const char* kRise = R"({"name": "Rise", "length": 1, "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0], [1, 2]]}]})";
// A single key makes a constant curve. Low gives 0 and High 4, so in a blend of the two Y is 4
// times High's weight.
const char* kLow = R"({"name": "Low", "length": 1, "wrap": "loop", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 0]]}]})";
const char* kHigh = R"({"name": "High", "length": 1, "wrap": "loop", "curves": [{"path": "Body", "property": "localPosition.y", "keys": [[0, 4]]}]})";

TEST_F(Animated, DefaultClipPlaysOnceAndHoldsItsLastPose) {
    auto* anim = object_->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->clip = Clip(kRise);
    EXPECT_TRUE(anim->Play());
    EXPECT_TRUE(anim->isPlaying());
    Frames(2);
    EXPECT_FLOAT_EQ(Y(), 1);
    EXPECT_TRUE(anim->IsPlaying("Rise"));
    Frames(3);
    EXPECT_FLOAT_EQ(Y(), 2);
    EXPECT_FALSE(anim->isPlaying());
}

TEST_F(Animated, CrossFadeBlendsOverItsTime) {
    auto* anim = object_->AddComponent<Animation>();
    anim->clips = {Clip(kLow), Clip(kHigh)};
    ASSERT_TRUE(anim->Play("Low"));
    Frames(1);
    // Two frames are half of the one-second fade, so Y is 0 * 0.5 + 4 * 0.5 = 2.
    anim->CrossFade("High", 1);
    Frames(2);
    EXPECT_NEAR(Y(), 2, 1e-5f);
    EXPECT_TRUE(anim->IsPlaying("High"));
    EXPECT_FALSE(anim->IsPlaying("Low"));  // fading out does not count as playing
    Frames(2);
    EXPECT_NEAR(Y(), 4, 1e-5f);
}

// A quarter turn about Y held for a second, or its mirror image, as a model's clips keep them.
std::shared_ptr<AnimationClip> Turn(const char* name, float sign) {
    KeyframeTrack t = Track(Ch::Rotation, In::Linear, 4, {0}, {0, sign * kHalf, 0, kHalf});
    t.path = "Body";
    // Left reaches its one-second length just as the fade below begins; ClampForever lets it go on
    // holding its pose during the blend.
    return std::make_shared<AnimationClip>(name, 1.0f, AnimationClip::Wrap::ClampForever,
                                           std::vector<CurveBinding>{}, std::vector<TimedCall>{},
                                           std::vector<KeyframeTrack>{t});
}

TEST_F(Animated, CrossFadedKeyframeRotationsBlendOnTheSphere) {
    auto* anim = object_->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->clips = {Turn("Left", -1), Turn("Right", 1)};
    ASSERT_TRUE(anim->Play("Left"));
    // A positive quarter turn about Y carries +Z to +X, so x is 1 for Right and -1 for Left.
    auto forward = [&] { return body_->transform()->localRotation() * Vec3(0, 0, 1); };
    Frames(4);  // held a quarter turn one way
    EXPECT_NEAR(forward().x, -1, 1e-4f);
    anim->CrossFade("Right", 1);
    Frames(2);  // half-way to a quarter turn the other way: straight ahead, still a unit rotation
    // Averaging (0, -kHalf, 0, kHalf) and (0, kHalf, 0, kHalf) alone would leave (0, 0, 0, kHalf),
    // so a length of 1 shows that the blend is normalized.
    EXPECT_NEAR(glm::length(body_->transform()->localRotation()), 1, 1e-5f);
    EXPECT_NEAR(forward().z, 1, 1e-4f);
    Frames(2);
    EXPECT_NEAR(forward().x, 1, 1e-4f);
}

TEST_F(Animated, PlayingAnUnknownClipIsRefusedWithAWarning) {
    auto* anim = object_->AddComponent<Animation>();
    EXPECT_FALSE(anim->Play("Roar"));
    EXPECT_TRUE(log_.Contains("No animation clip 'Roar' on 'Animal'"));
}

TEST_F(Animated, ClipEventsInvokeOperationsOncePerPass) {
    auto* anim = object_->AddComponent<Animation>();
    anim->playAutomatically = false;
    anim->clip = Clip(R"({"name": "Walk", "length": 1, "wrap": "loop",
        "events": [{"time": 0.5, "method": "Hear", "args": ["step"]}, {"time": 0.6, "method": "Hear", "args": ["tail"]}]})");
    anim->Play();
    Frames(6);
    engine_.Step(1.25);  // one long frame, from 1.5 s over the loop to 2.75 s
    // A frame fires the events after its old time, up to and including its new one. Frame 2 ends
    // on 0.5 and fires "step" there; frame 6 does so again at 1.5. Frame 7 therefore starts behind
    // that step and meets 1.6, 2.5 and 2.6.
    EXPECT_EQ(heard, (std::vector<std::string>{"f2:step", "f3:tail", "f6:step", "f7:tail", "f7:step", "f7:tail"}));
}

TEST_F(Animated, AnimatorTriggerCrossFadesToItsClip) {
    auto* animator = object_->AddComponent<Animator>();
    animator->entry = Clip(kLow);
    animator->triggers.push_back({"Launch", Clip(kHigh), 0.5f, false});
    // The entry clip was set after the component was added, so switching off and on starts Low
    // without running a frame.
    animator->set_enabled(false);
    animator->set_enabled(true);  // enabling starts the entry clip
    EXPECT_EQ(animator->currentClip(), "Low");
    animator->SetTrigger("Launch");
    // A quarter second into the half-second fade, High has half the weight: 4 * 0.5 = 2.
    Frames(1);
    EXPECT_NEAR(Y(), 2, 1e-5f);
    Frames(1);
    EXPECT_NEAR(Y(), 4, 1e-5f);
    EXPECT_TRUE(animator->IsPlaying("High"));
}

TEST_F(Animated, DisabledAnimatorLeavesTheObjectToCodeAndIgnoresTriggers) {
    auto* animator = object_->AddComponent<Animator>();
    animator->entry = Clip(kLow);
    animator->triggers.push_back({"Launch", Clip(kHigh), 0, false});
    Frames(1);
    animator->set_enabled(false);
    body_->transform()->set_localPosition({0, 7, 0});
    // A trigger set while disabled is dropped, not kept for later: with its fade time of 0, High
    // would otherwise show as 4 after enabling.
    animator->SetTrigger("Launch");
    Frames(2);
    EXPECT_FLOAT_EQ(Y(), 7);
    animator->set_enabled(true);
    Frames(1);
    EXPECT_FLOAT_EQ(Y(), 0);  // back at the entry clip
}

TEST_F(Animated, TriggeredClipCanReturnToTheEntryClip) {
    auto* animator = object_->AddComponent<Animator>();
    animator->entry = Clip(kLow);
    animator->triggers.push_back({"Jump", Clip(kRise), 0, true});
    animator->SetTrigger("Jump");
    // Rise lasts four frames; the fifth passes its end and sends the animator back to Low, whose 0
    // then replaces the 2 that Rise ended on.
    Frames(5);
    EXPECT_EQ(animator->currentClip(), "Low");
    Frames(1);
    EXPECT_FLOAT_EQ(Y(), 0);
}

}  // namespace
