/*
 * Runs the scaling components in a page scene and compares an object's scale right after a call,
 * part of the way and at the end. The components remember the scale the object had when they were
 * added, so the helper sets it first, and tests then change it to tell the remembered scale from
 * the current one. Durations are set by each test, and the scene is stepped past them before the
 * end values are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "experiences/PageScene.h"
#include "experiences/ScaleModel1D.h"
#include "experiences/ScaleModel2D.h"
#include "experiences/StretchIn.h"
#include "platform/tween/Tweens.h"

using namespace arbook;
using namespace arbook::testing;

namespace {
// Three different values, so a mix-up of axes shows in the result.
const Vec3 kAuthored{2, 3, 4};

// The unused scene parameter makes callers create the scene first, since the object is created
// into it.
template <class C>
C* Scaled(PageScene&, const std::string& name = "Model") {
    SceneObject* o = SceneObject::Create(name);
    o->transform()->set_localScale(kAuthored);
    return o->AddComponent<C>();
}

// The expected scale: the named axes replaced, the others kept. XZ with 0 turns (2, 3, 4) into (0,
// 3, 0).
Vec3 Masked(Vec3 v, ScaleModel2D::Axis axis, float value) {
    for (int i = 0; i < 3; ++i)
        if (ScaleModel2D::Names(axis, i)) v[i] = value;
    return v;
}

class ScaleModel2DAxes : public ::testing::TestWithParam<ScaleModel2D::Axis> {};
std::string AxisName(const ::testing::TestParamInfo<ScaleModel2D::Axis>& info) {
    // Indexed by the enum's value, so the order here must match the order of the enum.
    static const char* const names[] = {"X", "Y", "Z", "XZ", "XY", "YZ", "XYZ"};
    return names[static_cast<int>(info.param)];
}
}  // namespace

TEST_P(ScaleModel2DAxes, ScaleInZeroesTheNamedAxesOfTheCapturedScaleAndGrowsThemBack) {
    PageScene s;
    auto* c = Scaled<ScaleModel2D>(s);
    c->axis = GetParam();
    c->tweenDuration = 0.25f;
    c->transform()->set_localScale(Vec3(7));  // moved since it was created
    // ScaleIn has to switch the object on itself.
    c->sceneObject()->SetActive(false);
    c->ScaleIn();
    EXPECT_TRUE(c->sceneObject()->activeSelf());
    EXPECT_EQ(c->transform()->localScale(), Masked(kAuthored, GetParam(), 0));
    s.Step(20);
    EXPECT_EQ(c->transform()->localScale(), kAuthored);
}

TEST_P(ScaleModel2DAxes, ScaleOutTweensOnlyTheNamedAxesToZeroWithEaseInBackWithoutZeroingFirst) {
    PageScene s;
    auto* c = Scaled<ScaleModel2D>(s);
    c->axis = GetParam();
    c->tweenDuration = 0.5f;
    const Vec3 start{5, 6, 7};
    c->transform()->set_localScale(start);
    c->ScaleOut();
    EXPECT_EQ(c->transform()->localScale(), start);
    s.Step(8);
    const Vec3 early = c->transform()->localScale();
    for (int i = 0; i < 3; ++i) {
        if (ScaleModel2D::Names(GetParam(), i))
            EXPECT_GT(early[i], start[i]) << "ease-in-back first swells, axis " << i;
        else
            EXPECT_EQ(early[i], start[i]) << "axis " << i;
    }
    s.Step(30);
    // The other axes end at their current values and not at the captured ones: ScaleOut does not
    // go back to the authored scale.
    EXPECT_EQ(c->transform()->localScale(), Masked(start, GetParam(), 0));
}

INSTANTIATE_TEST_SUITE_P(Axes, ScaleModel2DAxes,
                         ::testing::Values(ScaleModel2D::Axis::X, ScaleModel2D::Axis::Y,
                                           ScaleModel2D::Axis::Z, ScaleModel2D::Axis::XZ,
                                           ScaleModel2D::Axis::XY, ScaleModel2D::Axis::YZ,
                                           ScaleModel2D::Axis::XYZ),
                         AxisName);

TEST(ScaleModel2D, ScaleInIdentityGrowsToOneAndANewScaleCancelsTheRunningOne) {
    PageScene s;
    auto* c = Scaled<ScaleModel2D>(s);
    c->axis = ScaleModel2D::Axis::XZ;
    c->tweenDuration = 0.25f;
    c->ScaleOut();
    s.Step(5);
    c->ScaleInIdentity();
    // Y is not named, so it keeps its 3. Had the interrupted ScaleOut kept running, it would pull
    // X and Z back to zero.
    EXPECT_EQ(c->transform()->localScale(), Vec3(0, 3, 0));
    s.Step(20);
    EXPECT_EQ(c->transform()->localScale(), Vec3(1, 3, 1));
}

TEST(ScaleModel1D, ScaleInZeroesItsAxisKeepsTheOthersAndRestartsARunningGrowIn) {
    PageScene s;
    auto* c = Scaled<ScaleModel1D>(s);
    c->axis = ScaleModel1D::Axis::y;
    c->tweenDuration = 0.5f;
    c->tweenType = Ease::OutBack;
    c->transform()->set_localScale(Vec3(1, 1, 1));
    c->ScaleIn();
    EXPECT_EQ(c->transform()->localScale(), Vec3(1, 0, 1));
    // Remembered to show that the second ScaleIn ends this tween and starts another.
    const int first = c->scaleTween;
    s.Step(10);
    ASSERT_GT(c->transform()->localScale().y, 0.0f);
    c->ScaleIn();
    EXPECT_NE(c->scaleTween, first);
    EXPECT_FALSE(Tweens::IsTweening(first));
    EXPECT_EQ(c->transform()->localScale().y, 0.0f);
    s.Step(40);
    EXPECT_EQ(c->transform()->localScale(), kAuthored) << "every axis tweens to the captured scale";
}

// Scale and position move together. The height goes from 0 to 2 while y goes from -1 to 1, so y is
// the current height less half of the full one.
TEST(StretchIn, StartsFlatAndLoweredThenRisesToItsHeightWithinOneFramesShare) {
    PageScene s;
    SceneObject* o = SceneObject::Create("Tree");
    o->transform()->set_localScale(Vec3(1, 2, 5));
    o->transform()->set_localPosition(Vec3(0.5f, 0, 0));
    auto* c = o->AddComponent<StretchIn>();
    c->timeToScaleIn = 0.5f;
    s.Step();
    EXPECT_FLOAT_EQ(c->scalingFactor, 2.0f);
    EXPECT_EQ(o->transform()->localScale(), Vec3(1, 0, 2)) << "the depth takes the authored height";
    EXPECT_EQ(o->transform()->localPosition(), Vec3(0.5f, -1, 0));

    c->ScaleIn();
    s.Step(40);
    // The growth in one frame. The last step may pass the full height by up to this much.
    const float share = 2.0f * static_cast<float>(PageScene::kDt) / 0.5f;
    EXPECT_GE(o->transform()->localScale().y, 2.0f - 1e-4f);
    EXPECT_LE(o->transform()->localScale().y, 2.0f + share + 1e-4f);
    EXPECT_NEAR(o->transform()->localPosition().y, o->transform()->localScale().y - 1.0f, 1e-4f);
    // Nothing is left scheduled once the height is reached.
    EXPECT_EQ(s.scheduler().count(), 0);
}
