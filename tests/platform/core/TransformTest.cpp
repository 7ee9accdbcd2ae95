/*
 * Checks the rotation conventions, the conversions between local and world space, the parenting
 * rules and the cached world matrices of Transform. Known rotations come first, since the later
 * tests rely on the same axes. One test compares the caches with matrices computed afresh after
 * random edits, and another checks the notice given when a watched transform goes out of date.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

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

// The combined cases pin the order down. With yaw 90 and roll 90, the roll first turns +X to +Y,
// which the yaw about Y leaves alone. Yaw first would send +X to -Z, and the roll about Z would
// keep it there.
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
    // Each pair is the input and the angles expected back, so -30 returns as 330 and 370 as 10.
    // The pitches stay within 90 degrees of level, because beyond that another set of angles
    // describes the same rotation and comparing angle by angle would fail.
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
    // At a pitch of 90, yaw and roll turn about the same axis, so the angles cannot be recovered
    // one by one. Only the rotations are compared.
    Quaternion q = Quat::Euler(90, 30, 20);
    Quaternion back = Quat::Euler(Quat::ToEuler(q));
    EXPECT_LT(Quat::Angle(q, back), 0.05f);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    // Must be declared after engine, since members are initialised in order of declaration and
    // this one calls it.
    Scene& scene = engine.CreateScene("S");
};

TEST_F(TransformTest, LookAtPointsForwardAtTheTarget) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 1});
    t->LookAt(Vec3(2, 0, 2));
    ExpectVec(t->eulerAngles(), {0, 45, 0}, 1e-3f);
    // The direction is almost parallel to +Y, so a cross product of the two is close to zero and
    // gives a poor basis for the right axis.
    t->LookAt(Vec3(1, 1, 1 + 1e-7f));  // straight up: forward is +Y whatever the up vector
    ExpectVec(t->forward(), {0, 1, 0}, 1e-3f);
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 0});
    t->RotateAround(Vec3(0), Vec3(0, 1, 0), 90);
    // A quarter turn about +Y takes +X to -Z, and the object's own heading turns by the same 90
    // degrees.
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
    // The offset from the parent is (-1, -2, 2). Undoing the yaw gives (-2, -2, -1), and dividing
    // by the scale of 2 gives (-1, -1, -0.5).
    ExpectVec(kept->localPosition(), {-1, -1, -0.5f});
    ExpectVec(kept->eulerAngles(), {0, 0, 30}, 1e-3f);
    ExpectVec(kept->lossyScale(), Vec3(1));

    auto* local = SceneObject::Create("L")->transform();
    local->set_position({0, 0, 5});
    local->SetParent(parent, false);
    ExpectVec(local->localPosition(), {0, 0, 5});
    // Here the local numbers stay and the world position moves: (0, 0, 5) scaled is (0, 0, 10),
    // turned is (10, 0, 0), and adding (1, 2, 3) gives (11, 2, 3).
    ExpectVec(local->position(), {11, 2, 3});
    EXPECT_EQ(parent->childCount(), 2);
    EXPECT_EQ(parent->GetChild(1), local);
}

TEST_F(TransformTest, PointsDirectionsAndVectorsConvertBothWays) {
    auto* t = SceneObject::Create("O")->transform();
    t->set_position({1, 0, 0});
    t->set_eulerAngles({0, 90, 0});
    t->set_localScale({2, 2, 2});
    // A point is scaled, turned and moved, giving 2 + 1 = 3 along X. A direction is only turned
    // and keeps length 1, while a vector is turned and scaled but not moved.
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
    // The yaw already points forward along +X, so a turn about world X leaves it there and only
    // tips the up vector to +Z.
    ExpectVec(b->forward(), {1, 0, 0});
    ExpectVec(b->up(), {0, 0, 1});
}

TEST_F(TransformTest, ParentingUnderADescendantIsRefused) {
    auto* p = SceneObject::Create("P")->transform();
    auto* c = SceneObject::Create("C", p)->transform();
    LogCapture log;
    // Accepting this would close a loop, and any walk up the parents, such as WorldFromScratch,
    // would never end.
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
    // A path is matched one level of children at a time, so the grandchild B is not found by name
    // alone from the root. The engine's own search does find a bare name at any depth.
    EXPECT_EQ(root->Find("B"), nullptr);
    EXPECT_EQ(engine.Find("Root/A/B"), b->sceneObject());
    EXPECT_EQ(engine.Find("B"), b->sceneObject());
}

// The world matrix as the hierarchy gives it, computed afresh up the chain of parents.
Mat4 WorldFromScratch(const Transform* t) {
    // The parent's world matrix is multiplied by the local one in this grouping. The test below
    // compares exactly, and another grouping could round differently in the last bits.
    const Mat4 local = TRS(t->localPosition(), t->localRotation(), t->localScale());
    return t->parent() ? WorldFromScratch(t->parent()) * local : local;
}

// Random edits of every kind on a small hierarchy, with matrices read at random moments in
// between (a read fills the cache a later edit must clear): every transform's cached matrices
// stay exactly what the hierarchy computes afresh.
TEST_F(TransformTest, CachedWorldMatricesFollowEveryChangeAboveThem) {
    // The parent index (i - 1) / 2 builds a binary tree: T1 and T2 under T0, T3 and T4 under T1,
    // down to T9 under T4.
    std::vector<Transform*> all;
    for (int i = 0; i < 10; ++i)
        all.push_back(
            SceneObject::Create("T" + std::to_string(i), i ? all[size_t(i - 1) / 2] : nullptr)->transform());
    // A fixed seed makes a failing step repeatable with the same standard library.
    std::mt19937 rng(7);
    auto pick = [&] { return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)]; };
    auto value = [&] { return std::uniform_real_distribution<float>(-3, 3)(rng); };
    auto vec = [&] { return Vec3(value(), value(), value()); };
    // Scales run from 1 to 1.9, so no matrix loses its inverse. The last entry changes nothing: it
    // reads matrices, so that some caches are fresh and others stale when the next edit comes.
    const std::vector<std::function<void(Transform*)>> edits = {
        [&](Transform* t) { t->set_localPosition(vec()); },
        [&](Transform* t) { t->set_localRotation(Quat::Euler(vec() * 60.0f)); },
        [&](Transform* t) { t->set_localScale(Vec3(1) + glm::abs(vec()) * 0.3f); },
        [&](Transform* t) { t->set_localEulerAngles(vec() * 60.0f); },
        [&](Transform* t) { t->set_position(vec()); },
        [&](Transform* t) { t->set_rotation(Quat::Euler(vec() * 60.0f)); },
        [&](Transform* t) { t->Translate(vec(), value() > 0 ? Space::Self : Space::World); },
        [&](Transform* t) { t->Rotate(vec() * 30.0f, value() > 0 ? Space::Self : Space::World); },
        [&](Transform* t) { t->RotateAround(vec(), Vec3(0, 1, 0), value() * 30); },
        [&](Transform* t) { t->LookAt(vec()); },
        [&](Transform* t) { t->SetParent(value() > 2 ? nullptr : pick(), value() > 0); },  // cycles refused
        [&](Transform* t) { t->SetSiblingIndex(0); },
        [&](Transform* t) { glm::dot(t->TransformPoint(vec()), t->InverseTransformPoint(vec())); },
    };
    LogCapture log;  // refused parentings
    for (int step = 0; step < 2000; ++step) {
        edits[std::uniform_int_distribution<size_t>(0, edits.size() - 1)(rng)](pick());
        // Checking reads every matrix and so refreshes every cache. Doing it only on each seventh
        // step lets several edits pile up on stale caches in between.
        if (step % 7) continue;
        for (auto* t : all) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", " << t->sceneObject()->name());
            const Mat4 expected = WorldFromScratch(t);
            ASSERT_EQ(t->localToWorldMatrix(), expected);
            ASSERT_EQ(t->worldToLocalMatrix(), glm::inverse(expected));
        }
    }
}

TEST_F(TransformTest, WatchedTransformsAreToldWhenTheirWorldPoseGoesOutOfDate) {
    // Static so that the lambda below can use it without a capture.
    static std::vector<Transform*> told;
    told.clear();
    Transform::onWatchedChange = [](Transform& t) { told.push_back(&t); };
    auto* root = SceneObject::Create("Root")->transform();
    auto* watched = SceneObject::Create("Watched", root)->transform();
    auto* other = SceneObject::Create("Other")->transform();
    watched->Watch();
    // A notice is given only when an up-to-date pose goes stale, so the matrix has to be read
    // before the first edit.
    watched->localToWorldMatrix();
    root->set_localPosition({1, 0, 0});
    EXPECT_EQ(told, std::vector<Transform*>{watched});
    root->set_localPosition({2, 0, 0});  // not read since: still out of date, nothing new to tell
    EXPECT_EQ(told.size(), 1u);
    watched->TransformPoint(Vec3(0));
    // A change of parent counts as a change of pose, and the read just before it makes a second
    // notice possible.
    watched->SetParent(other);
    EXPECT_EQ(told.size(), 2u);
    watched->Unwatch();
    // Reads the pose once more, so that the silence after the next edit comes from Unwatch and not
    // from a pose that was already stale.
    watched->TransformPoint(Vec3(0));
    other->set_localPosition({0, 1, 0});
    EXPECT_EQ(told.size(), 2u);
    // The callback is shared by all transforms, so it must not stay set for later tests.
    Transform::onWatchedChange = nullptr;
}

}  // namespace
