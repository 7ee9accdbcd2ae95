#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

using namespace arbook;

namespace {

void ExpectVec(const Vec3& actual, const Vec3& expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

struct RotationCase {
    const char* name;
    Vec3 euler;
    Vec3 input;
    Vec3 expected;
};

class EulerRotation : public ::testing::TestWithParam<RotationCase> {};

// Z first, then X, then Y, in a left-handed frame: +Y turns +Z towards +X.
TEST_P(EulerRotation, RotatesLikeTheOriginalEngine) {
    auto& c = GetParam();
    ExpectVec(Quat::Euler(c.euler) * c.input, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Known, EulerRotation,
    ::testing::Values(RotationCase{"Yaw90TurnsForwardToRight", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                      RotationCase{"Pitch90TurnsForwardDown", {90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                      RotationCase{"Roll90TurnsRightToUp", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                      RotationCase{"PitchThenYawTurnsRightToBack", {90, 90, 0}, {1, 0, 0}, {0, 0, -1}},
                      RotationCase{"PitchThenYawTurnsForwardDown", {90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
                      RotationCase{"YawAndRollTurnRightToUp", {0, 90, 90}, {1, 0, 0}, {0, 1, 0}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return std::string(info.param.name); });

TEST(Euler, RoundTripsIntoZeroTo360) {
    const Vec3 cases[][2] = {{{30, 45, 60}, {30, 45, 60}},
                             {{-30, 0, 0}, {330, 0, 0}},
                             {{10, -20, 370}, {10, 340, 10}},
                             {{0, 0, 0}, {0, 0, 0}},
                             {{80, 200, 300}, {80, 200, 300}}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0].x << "," << c[0].y << "," << c[0].z);
        ExpectVec(Quat::ToEuler(Quat::Euler(c[0])), c[1], 2e-3f);
    }
}

TEST(Euler, GimbalLockStillGivesTheSameRotation) {
    Quaternion q = Quat::Euler(90, 30, 20);
    Quaternion back = Quat::Euler(Quat::ToEuler(q));
    EXPECT_LT(Quat::Angle(q, back), 0.05f);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.CreateScene("S");
};

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 1});
    t->LookAt(Vec3(2, 0, 2));
    ExpectVec(t->eulerAngles(), {0, 45, 0}, 1e-3f);
    t->LookAt(Vec3(1, 1, 1 + 1e-7f));  // straight up: forward is +Y whatever the up vector
    ExpectVec(t->forward(), {0, 1, 0}, 1e-3f);
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 0});
    t->RotateAround(Vec3(0), Vec3(0, 1, 0), 90);
    ExpectVec(t->position(), {0, 0, -1});
    ExpectVec(t->eulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST_F(TransformTest, SetParentKeepsOrKeepsNotTheWorldPose) {
    auto* parent = SceneObject::Create("P")->transform();
    parent->set_position({1, 2, 3});
    parent->set_eulerAngles({0, 90, 0});
    parent->set_localScale(Vec3(2));

    auto* kept = SceneObject::Create("K")->transform();
    kept->set_position({0, 0, 5});
    kept->set_eulerAngles({0, 0, 30});
    kept->SetParent(parent, true);
    ExpectVec(kept->position(), {0, 0, 5});
    ExpectVec(kept->localPosition(), {-1, -1, -0.5f});
    ExpectVec(kept->eulerAngles(), {0, 0, 30}, 1e-3f);
    ExpectVec(kept->lossyScale(), Vec3(1));

    auto* local = SceneObject::Create("L")->transform();
    local->set_position({0, 0, 5});
    local->SetParent(parent, false);
    ExpectVec(local->localPosition(), {0, 0, 5});
    ExpectVec(local->position(), {11, 2, 3});
    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_EQ(parent->GetChild(1), local);
}

TEST_F(TransformTest, PointsDirectionsAndVectorsConvertBothWays) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 0});
    t->set_eulerAngles({0, 90, 0});
    t->set_localScale({2, 2, 2});
    ExpectVec(t->TransformPoint({0, 0, 1}), {3, 0, 0});
    ExpectVec(t->TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectVec(t->TransformVector({0, 0, 1}), {2, 0, 0});
    ExpectVec(t->InverseTransformPoint({3, 0, 0}), {0, 0, 1});
    ExpectVec(t->InverseTransformDirection({1, 0, 0}), {0, 0, 1});
    ExpectVec(t->InverseTransformVector({2, 0, 0}), {0, 0, 1});
    ExpectVec(t->right(), {0, 0, -1});
}

TEST_F(TransformTest, RotateInSelfAndWorldSpaceDiffer) {
    auto* a = SceneObject::Create("A")->transform();
    auto* b = SceneObject::Create("B")->transform();
    a->set_eulerAngles({0, 90, 0});
    b->set_eulerAngles({0, 90, 0});
    a->Rotate(Vec3(90, 0, 0), Space::Self);   // pitch about its own right axis (world -Z)
    b->Rotate(Vec3(90, 0, 0), Space::World);  // pitch about world X
    ExpectVec(a->forward(), {0, -1, 0});
    ExpectVec(b->forward(), {1, 0, 0});
    ExpectVec(b->up(), {0, 0, 1});
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
    auto* p = SceneObject::Create("P")->transform();
    auto* c = SceneObject::Create("C", p)->transform();
    LogCapture log;
    p->SetParent(c);
    EXPECT_EQ(c->parent(), p);
    EXPECT_EQ(p->parent(), nullptr);
    EXPECT_TRUE(log.ContainsSubstring("under its own descendant"));
}

TEST_F(TransformTest, FindWalksAPathOfChildNames) {
    auto* root = SceneObject::Create("Root")->transform();
    auto* a = SceneObject::Create("A", root)->transform();
    auto* b = SceneObject::Create("B", a)->transform();
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("B"), nullptr);
    EXPECT_EQ(engine.Find("Root/A/B"), b->sceneObject());
    EXPECT_EQ(engine.Find("B"), b->sceneObject());
}

}  // namespace
