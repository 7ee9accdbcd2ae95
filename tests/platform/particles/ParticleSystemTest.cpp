/*
 * Runs particle systems frame by frame in a live scene on the null device and compares what they
 * hold, draw and log with numbers worked out by hand. A test gets its system from Make, whose
 * setup callback runs while the object is inactive, then advances time with Frames and reads the
 * particle arrays or the device's counters. The parameterised suites pair a table of cases with
 * one test body. Expected counts rest on Make's defaults (lifetime 100, speed 0, rate 0), and the
 * fixed seeds keep the statistical checks repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ParticleFixture.h"
#include "platform/core/Log.h"
#include "platform/particles/IParticleCollisionReceiver.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"

namespace arbook {
namespace {

using testing::ParticleFixture;

// The defaults give one certain firing, so a case spells out only what it tests: Burst(0, 30)
// fires once at the start, while Burst(0.2f, 30, 3, 0.25f) is set for 0.2, 0.45 and 0.7 s.
ParticleBurst Burst(float time, MinMaxCurve count, int cycles = 1, float interval = 0.01f,
                    float probability = 1) {
    ParticleBurst b;
    b.time = time;
    b.count = count;
    b.cycleCount = cycles;
    b.repeatInterval = interval;
    b.probability = probability;
    return b;
}

// A single particle straight up the cone's axis.
void OneParticleAlongZ(ParticleSystem& ps, float speed) {
    // Zero radius and zero angle leave the cone a single spawn point and a single direction, so
    // the path can be predicted without any randomness.
    ps.shape.radius = 0;
    ps.shape.angle = 0;
    ps.main.startSpeed = speed;
    ps.emission.bursts = {Burst(0, 1)};
}

class ParticleSystemTest : public ParticleFixture {};

class GravityStep : public ParticleFixture, public ::testing::WithParamInterface<double> {};

// Half gravity gives g = -4.905, so after 1.2 s the particle should be at y = 2 - 0.5 * 4.905 *
// 1.44 = -1.53 and z = 3.6 for each step. A plain Euler step would miss the height by an amount
// that grows with dt, which the tolerance of 1e-3 does not allow.
TEST_P(GravityStep, ParticleFollowsTheClosedFormWhateverTheFrameStep) {
    auto* ps = Make([](ParticleSystem& p) {
        OneParticleAlongZ(p, 3);
        p.main.gravityModifier = 0.5f;
        p.main.simulationSpace = ParticleSystemSimulationSpace::World;
    });
    // Moving the object after Make is early enough because the burst goes off in the first frame,
    // not on activation. In World space the particle holds world coordinates, hence the 1 and 2 in
    // the expected x and y.
    ps->transform()->set_position(Vec3(1, 2, 0));
    const double dt = GetParam();
    // Rounds to whole frames: 72, 36, 24 and 12 for the four steps. The time is then worked back
    // from the frame count, so the expected values match what was really simulated.
    const int frames = static_cast<int>(std::lround(1.2 / dt));
    Frames(frames, dt);
    ASSERT_EQ(ps->particleCount(), 1);
    const float t = static_cast<float>(frames * dt);
    const float g = -9.81f * 0.5f;
    const Vec3 p = ps->particles().position(0);
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2 + 0.5f * g * t * t, 1e-3);
    EXPECT_NEAR(p.z, 3 * t, 1e-3);
    EXPECT_NEAR(ps->particles().velocity(0).y, g * t, 1e-3);
    // The age equals the whole elapsed time, so a burst at time 0 must be born at the start of the
    // first frame and not at its end.
    EXPECT_NEAR(ps->particles().age[0], t, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Steps, GravityStep, ::testing::Values(1.0 / 60, 1.0 / 30, 0.05, 0.1),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so a step
                             // is named by its rate: Dt60, Dt30, Dt20, Dt10. Steps that round to
                             // the same rate would clash.
                             return "Dt" + std::to_string(std::lround(1.0 / info.param));
                         });

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifeAndAFinishedSystemStops) {
    // Emission ends at 0.2 s but the burst lives until 0.5 s. In between the system plays without
    // emitting, and it counts as stopped only when the last particle has gone. Looping must be
    // off, or the burst would come again.
    auto* ps = Make([](ParticleSystem& p) {
        p.main.loop = false;
        p.main.duration = 0.2f;
        p.main.startLifetime = 0.5f;
        p.emission.bursts = {Burst(0, 10)};
    });
    Frames(29);  // 0.483 s
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());  // past its duration
    Frames(2);                       // 0.517 s
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, RandomLifetimesStayWithinTheirRange) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.startLifetime = MinMaxCurve::Between(1, 2);
        p.emission.bursts = {Burst(0, 400)};
    });
    Frames(1);
    float lo = 10, hi = 0;
    for (int i = 0; i < ps->particleCount(); ++i)
        lo = std::min(lo, ps->particles().lifetime[i]), hi = std::max(hi, ps->particles().lifetime[i]);
    EXPECT_GE(lo, 1.0f);
    EXPECT_LE(hi, 2.0f);
    // The range must be used nearly to its ends. With 400 even draws the chance that none falls
    // below 1.05 is 0.95^400, about one in a billion.
    EXPECT_LT(lo, 1.05f);
    EXPECT_GT(hi, 1.95f);
    Frames(90);  // 1.5 s: about half are gone
    // 91 frames make 1.517 s, so about 48% of the lifetimes, some 193 particles, are still
    // running. The standard deviation is about 10, which puts 40 well outside ordinary scatter.
    EXPECT_NEAR(ps->particleCount(), 200, 40);
}

// Rate emission starts with the first frame: a stream of r a second has 1 + floor(r t) particles
// after t seconds.
struct EmissionCase {
    const char* name;
    std::function<void(ParticleSystem&)> setup;
    double seconds;
    // Both bounds are inclusive; equal values demand an exact count.
    int low, high;  // particles alive then
};

class Emission : public ParticleFixture, public ::testing::WithParamInterface<EmissionCase> {};

// Make's lifetime of 100 s outlasts these runs, so unless a case shortens it the count alive is
// the count emitted so far.
TEST_P(Emission, EmitsTheCountsItIsSetTo) {
    auto* ps = Make(GetParam().setup);
    Frames(static_cast<int>(std::lround(GetParam().seconds * 60)));
    EXPECT_GE(ps->particleCount(), GetParam().low);
    EXPECT_LE(ps->particleCount(), GetParam().high);
}

// Worked rows: 50 a second for 1.05 s gives 1 + floor(52.5) = 53, and 12.5 a second for 2.05 s
// gives 1 + floor(25.6) = 26. The repeated burst has fired at 0.2 and 0.45 s but not yet at 0.7 s,
// so 2 * 30 = 60 are alive at 0.5 s.
INSTANTIATE_TEST_SUITE_P(
    Counts, Emission,
    ::testing::Values(
        EmissionCase{"RatePerSecond", [](ParticleSystem& p) { p.emission.rateOverTime = 50; }, 1.05, 53, 53},
        EmissionCase{"FractionalRate", [](ParticleSystem& p) { p.emission.rateOverTime = 12.5f; }, 2.05, 26,
                     26},
        EmissionCase{"RateWaitsForTheStartDelay",
                     [](ParticleSystem& p) {
                         // The delay takes 0.5 of the 1.05 s, leaving 0.55 s at 20 a second: 1 +
                         // 11 = 12.
                         p.emission.rateOverTime = 20;
                         p.main.startDelay = 0.5f;
                     },
                     1.05, 12, 12},
        EmissionCase{"Burst", [](ParticleSystem& p) { p.emission.bursts = {Burst(0, 30)}; }, 0.5, 30, 30},
        EmissionCase{"RepeatedBurst",
                     [](ParticleSystem& p) { p.emission.bursts = {Burst(0.2f, 30, 3, 0.25f)}; }, 0.5, 60, 60},
        EmissionCase{"RandomBurst",
                     [](ParticleSystem& p) { p.emission.bursts = {Burst(0, MinMaxCurve::Between(10, 20))}; },
                     0.5, 10, 20},
        EmissionCase{"BurstThatNeverHappens",
                     [](ParticleSystem& p) { p.emission.bursts = {Burst(0, 30, 1, 0.01f, 0)}; }, 0.5, 0, 0},
        EmissionCase{"BurstEachLoop",
                     [](ParticleSystem& p) {
                         // Loops begin at 0, 0.5 and 1 s and the burst time counts from the start
                         // of its loop, so three bursts of 5 have gone off by 1.2 s.
                         p.main.duration = 0.5f;
                         p.emission.bursts = {Burst(0, 5)};
                     },
                     1.2, 15, 15},
        EmissionCase{"RateStopsWithTheDuration",
                     [](ParticleSystem& p) {
                         // Emission ends at 0.51 s with 1 + floor(20.4) = 21 particles. The run
                         // goes on to 2 s to show that no more follow.
                         p.main.loop = false;
                         p.main.duration = 0.51f;
                         p.emission.rateOverTime = 40;
                     },
                     2, 21, 21},
        EmissionCase{"CappedByMaxParticles",
                     [](ParticleSystem& p) {
                         p.main.maxParticles = 20;
                         p.emission.rateOverTime = 100;
                     },
                     1, 20, 20},
        EmissionCase{"EmissionSwitchedOff",
                     [](ParticleSystem& p) {
                         // The rate is set as well, so that only the switch can account for the
                         // zero.
                         p.emission.enabled = false;
                         p.emission.rateOverTime = 100;
                     },
                     1, 0, 0},
        EmissionCase{"PrewarmedStreamIsFullAtOnce",
                     [](ParticleSystem& p) {
                         // Prewarming starts the system as if it had already been running. At 30 a
                         // second and a life of 1 s about 30 particles are alive in the steady
                         // state, and the case wants them after a single frame. The range allows
                         // for one born or dying at the edge.
                         p.main.prewarm = true;
                         p.main.duration = 1;
                         p.main.startLifetime = 1;
                         p.emission.rateOverTime = 30;
                     },
                     1.0 / 60, 29, 31}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
    const char* name;
    std::function<void(ParticleShapeModule&)> setup;
    // Whether a spawn position and direction belong to the shape.
    std::function<bool(const Vec3& p, const Vec3& d)> inside;
    // A measure of how the spawns fill it, and its expected mean.
    std::function<float(const Vec3& p)> measure;
    float mean;
};

class Shapes : public ParticleFixture, public ::testing::WithParamInterface<ShapeCase> {};

// Emit is called directly and no frame follows, so the particles are still where they spawned. The
// object sits unturned at the origin, so their positions read in the shape's own space.
TEST_P(Shapes, SpawnsFillTheShapeAndStayInsideIt) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.maxParticles = 4000;
        // Speed 1 makes a particle's velocity equal to its spawn direction, which gives inside a
        // unit vector to check.
        p.main.startSpeed = 1;
        GetParam().setup(p.shape);
    });
    ps->Emit(4000);
    ASSERT_EQ(ps->particleCount(), 4000);
    double sum = 0;
    int outside = 0;
    for (int i = 0; i < ps->particleCount(); ++i) {
        const Vec3 p = ps->particles().position(i), d = ps->particles().velocity(i);
        EXPECT_NEAR(glm::length(d), 1.0f, 1e-4);
        if (!GetParam().inside(p, d)) ++outside;
        sum += GetParam().measure(p);
    }
    EXPECT_EQ(outside, 0);
    // With 4000 samples the standard error is about 0.006 for the ball and 0.019 for the box, so
    // 0.03 shows up a wrong distribution: radii drawn evenly in the ball of radius 2 would average
    // 1, not 1.5.
    EXPECT_NEAR(sum / ps->particleCount(), GetParam().mean, 0.03);
}

const float kEps = 1e-4f;
float Len(const Vec3& p) { return glm::length(p); }
float LenXY(const Vec3& p) { return glm::length(Vec2(p.x, p.y)); }
// For unit vectors the length of the difference is close to the angle between them, so about 1e-4
// radians is the most that passes.
bool Along(const Vec3& d, const Vec3& e) { return glm::length(d - e) < kEps; }

// Some means come straight from the geometry: in an evenly filled half ball, z over distance is
// spread evenly from 0 to 1, giving 0.5, and on an edge from -1.5 to 1.5 the distance from the
// middle averages 0.75. Rows that set no radius count on a default of 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Shapes,
    ::testing::Values(
        // Uniform in a ball: mean distance 3/4 of the radius, directions outwards.
        ShapeCase{"Sphere",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Sphere;
                      s.radius = 2;
                  },
                  [](const Vec3& p, const Vec3& d) { return Len(p) <= 2 + kEps && Along(d, p / Len(p)); },
                  [](const Vec3& p) { return Len(p); }, 1.5f},
        ShapeCase{"SphereSurface",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Sphere;
                      s.radius = 2;
                      // Thickness 0 leaves only the shell, where the distance is 2 throughout and
                      // could not show an uneven spread. The mean height is measured instead, 0
                      // when both halves get the same share.
                      s.radiusThickness = 0;
                  },
                  [](const Vec3& p, const Vec3&) { return std::abs(Len(p) - 2) < kEps; },
                  [](const Vec3& p) { return p.y; }, 0},
        ShapeCase{"Hemisphere",
                  [](ParticleShapeModule& s) { s.shapeType = ParticleSystemShapeType::Hemisphere; },
                  [](const Vec3& p, const Vec3& d) { return p.z >= 0 && Len(p) <= 1 + kEps && d.z >= 0; },
                  [](const Vec3& p) { return p.z / Len(p); }, 0.5f},
        // From the base disc (mean radius 2/3), leaning out up to the cone's angle.
        ShapeCase{"Cone",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Cone;
                      s.angle = 30;
                  },
                  [](const Vec3& p, const Vec3& d) {
                      // A unit direction within 30 degrees of the axis has a z of at least cos 30
                      // = 0.866.
                      return std::abs(p.z) < kEps && LenXY(p) <= 1 + kEps &&
                             d.z >= std::cos(30 * Mathf::Deg2Rad) - kEps;
                  },
                  [](const Vec3& p) { return LenXY(p); }, 2.0f / 3},
        ShapeCase{"QuarterCircle",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Circle;
                      // The arc runs from +x to +y, so neither coordinate goes negative. Cutting
                      // out a sector does not change how distances are spread, so the mean stays
                      // that of a full disc.
                      s.arc = 90;
                  },
                  [](const Vec3& p, const Vec3& d) {
                      return std::abs(p.z) < kEps && p.x >= -kEps && p.y >= -kEps && LenXY(p) <= 1 + kEps &&
                             Along(d, p / Len(p));
                  },
                  [](const Vec3& p) { return LenXY(p); }, 2.0f / 3},
        ShapeCase{"Box",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Box;
                      s.scale = Vec3(2, 4, 6);
                  },
                  [](const Vec3& p, const Vec3& d) {
                      return std::abs(p.x) <= 1 && std::abs(p.y) <= 2 && std::abs(p.z) <= 3 &&
                             Along(d, Vec3(0, 0, 1));
                  },
                  // Uniform on [-2, 2]: mean square 4/3.
                  [](const Vec3& p) { return p.y * p.y; }, 4.0f / 3},
        ShapeCase{"Edge",
                  [](ParticleShapeModule& s) {
                      s.shapeType = ParticleSystemShapeType::Edge;
                      s.radius = 1.5f;
                  },
                  [](const Vec3& p, const Vec3& d) {
                      return p.y == 0 && p.z == 0 && std::abs(p.x) <= 1.5f && Along(d, Vec3(0, 1, 0));
                  },
                  [](const Vec3& p) { return std::abs(p.x); }, 0.75f},
        ShapeCase{"MovedAndTurned",
                  [](ParticleShapeModule& s) {
                      // The turn of 90 degrees about z lays the edge along y and its +y direction
                      // along -x, and the move lifts its middle to y = 5. Moving before turning
                      // would put the middle at x = -5, which inside rejects.
                      s.shapeType = ParticleSystemShapeType::Edge;
                      s.position = Vec3(0, 5, 0);
                      s.rotation = Vec3(0, 0, 90);
                  },
                  [](const Vec3& p, const Vec3& d) {
                      return std::abs(p.x) < kEps && std::abs(p.y - 5) <= 1 + kEps &&
                             Along(d, Vec3(-1, 0, 0));
                  },
                  [](const Vec3& p) { return p.y; }, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, SameSeedGivesTheSameParticlesAndAnotherSeedOthers) {
    // Turns on several random sources at once (speed, lifetime, burst size, spawn point), so that
    // one drawing from outside the system's seed would make a and b differ. The seed given here
    // replaces the 11 from Make.
    auto lively = [&](uint32_t seed) {
        return Make([seed](ParticleSystem& p) {
            p.main.randomSeed = seed;
            p.main.startSpeed = MinMaxCurve::Between(1, 3);
            p.main.startLifetime = MinMaxCurve::Between(0.5f, 1.5f);
            p.main.gravityModifier = 0.2f;
            p.shape.shapeType = ParticleSystemShapeType::Sphere;
            p.emission.rateOverTime = 60;
            p.emission.bursts = {Burst(0, MinMaxCurve::Between(5, 50))};
            p.noise.enabled = true;
            p.noise.scrollSpeed = 0.5f;
        });
    };
    ParticleSystem* a = lively(3);
    ParticleSystem* b = lively(3);
    ParticleSystem* c = lively(4);
    Frames(90);
    ASSERT_GT(a->particleCount(), 30);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    // Whole arrays are compared without tolerance: two systems with one seed and the same steps
    // must do the same arithmetic.
    EXPECT_EQ(a->particles().px, b->particles().px);
    EXPECT_EQ(a->particles().vy, b->particles().vy);
    EXPECT_EQ(a->particles().lifetime, b->particles().lifetime);
    EXPECT_NE(a->particles().px, c->particles().px);
}

TEST_F(ParticleSystemTest, StopEmittingLetsParticlesLiveOnWhileStopAndClearRemovesThem) {
    auto stream = [](ParticleSystem& p) {
        p.main.startLifetime = 1;
        p.emission.rateOverTime = 30;
    };
    auto* parent = Make(stream, nullptr, "Parent");
    auto* child = Make(stream, parent->transform(), "Child");
    Frames(30);
    const int before = parent->particleCount();
    ASSERT_GT(before, 10);

    // Without arguments Stop also reaches the child and spares living particles. isPlaying turns
    // false at once although particles remain; IsAlive is what tells whether some are left.
    parent->Stop();
    EXPECT_FALSE(parent->isEmitting());
    EXPECT_FALSE(child->isEmitting());
    EXPECT_FALSE(parent->isPlaying());
    EXPECT_EQ(parent->particleCount(), before);
    // 1.167 s in, particles born in the first 0.167 s have outlived their 1 s and the later ones
    // have not. The next 30 frames outlast the youngest, born at about 0.5 s.
    Frames(40);
    EXPECT_LT(parent->particleCount(), before);  // dying, none born
    EXPECT_GT(parent->particleCount(), 0);
    EXPECT_TRUE(parent->IsAlive());
    Frames(30);
    EXPECT_FALSE(parent->IsAlive());

    parent->Play();
    Frames(30);
    ASSERT_GT(child->particleCount(), 0);
    parent->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(ParticleSystemTest, WithoutChildrenOnlyTheSystemItselfIsTold) {
    auto stream = [](ParticleSystem& p) { p.emission.rateOverTime = 30; };
    auto* parent = Make(stream, nullptr, "Parent");
    auto* child = Make(stream, parent->transform(), "Child");
    Frames(10);
    parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    parent->Pause(false);
    EXPECT_EQ(parent->particleCount(), 0);
    EXPECT_TRUE(child->isEmitting());
    EXPECT_GT(child->particleCount(), 0);
    // The parent is already empty, yet the call must still go on to the child.
    parent->Clear(true);
    EXPECT_EQ(child->particleCount(), 0);
    child->Pause(false);
    parent->Play(true);
    EXPECT_TRUE(child->isPlaying());
    EXPECT_TRUE(parent->isPlaying());
}

TEST_F(ParticleSystemTest, PauseFreezesParticlesUntilPlayResumes) {
    auto* ps = Make([](ParticleSystem& p) {
        p.main.startSpeed = 1;
        p.emission.rateOverTime = 30;
    });
    Frames(20);
    ps->Pause();
    // The auto makes this a copy. A reference would follow the live array, and the comparison
    // after the pause would hold whatever happened.
    const auto frozen = ps->particles().pz;
    const int count = ps->particleCount();
    Frames(20);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_EQ(ps->particleCount(), count);
    EXPECT_EQ(ps->particles().pz, frozen);
    ps->Play();
    Frames(1);
    // Nothing dies within the 100 s lifetime, so index 0 is still the same particle.
    EXPECT_GT(ps->particles().pz[0], frozen[0]);
}

TEST_F(ParticleSystemTest, DeactivatingClearsAndActivatingPlaysAfreshWhenPlayOnAwake) {
    auto* ps = Make([](ParticleSystem& p) { p.emission.bursts = {Burst(0, 8)}; });
    Frames(2);
    ASSERT_EQ(ps->particleCount(), 8);
    ps->sceneObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
    ps->sceneObject()->SetActive(true);
    Frames(1);
    // Eight and not sixteen: the old particles went with the deactivation, and the burst at time 0
    // fires again because the system starts over.
    EXPECT_EQ(ps->particleCount(), 8);
}

// Added to the system's own object, it keeps one name for each message received, so the length of
// hits also tells how often it was called.
class Recorder : public Component, public IParticleCollisionReceiver {
public:
    void OnParticleCollision(SceneObject* other) override { hits.push_back(other ? other->name() : "none"); }
    std::vector<std::string> hits;
};

struct CollisionCase {
    const char* name;
    ParticleSystemCollisionType type;
    float lifetimeLoss;
    bool survives;
};

class Collisions : public ParticleFixture, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(Collisions, ParticlesBounceOffAndReportWhereTheyHit) {
    const CollisionCase& c = GetParam();
    auto* floor = SceneObject::Create(scene, "Floor");
    // A plane needs only the floor's transform, through whose origin it passes facing up. World
    // collisions need a real collider, so the box is added and lowered to bring its top to the
    // same height.
    if (c.type == ParticleSystemCollisionType::World) {
        auto* box = floor->AddComponent<BoxCollider>();
        box->set_size(Vec3(10, 1, 10));
        floor->transform()->set_position(Vec3(0, -0.5f, 0));  // top face at y = 0
    }
    auto* ps = Make([&](ParticleSystem& p) {
        OneParticleAlongZ(p, 0);
        p.main.startSize = 0;  // a point: it touches when its centre does
        p.main.gravityModifier = 1;
        p.main.simulationSpace = ParticleSystemSimulationSpace::World;
        p.collision.enabled = true;
        p.collision.type = c.type;
        // The list is filled for both types. With World the floor's origin lies at y = -0.5, so a
        // hit reported at y = 0 shows that the box was met and not a plane.
        p.collision.planes = {Ref<Transform>(floor->transform())};
        p.collision.bounce = 0.5f;
        p.collision.lifetimeLoss = c.lifetimeLoss;
        p.collision.sendCollisionMessages = true;
    });
    ps->transform()->set_position(Vec3(0.25f, 1, 0));
    auto* recorder = ps->sceneObject()->AddComponent<Recorder>();
    // Falling 1 unit takes 0.4515 s: frame 28 crosses the floor.
    Frames(27);
    EXPECT_TRUE(recorder->hits.empty());
    Frames(1);
    ASSERT_EQ(recorder->hits, std::vector<std::string>{"Floor"});
    std::vector<ParticleCollisionEvent> events;
    ASSERT_EQ(ps->GetCollisionEvents(floor, events), 1);
    EXPECT_NEAR(events[0].intersection.x, 0.25f, 1e-4);
    EXPECT_NEAR(events[0].intersection.y, 0, 1e-4);
    EXPECT_NEAR(events[0].normal.y, 1, 1e-4);
    // A fall of 1 unit ends at about sqrt(2 * 9.81) = 4.43 downwards. The event holds the velocity
    // before the bounce, so it is still negative; a bounce of 0.5 then sends the particle up at
    // about half that speed.
    EXPECT_LT(events[0].velocity.y, -4.0f);
    EXPECT_EQ(events[0].other.get(), floor);
    ASSERT_EQ(ps->particleCount(), c.survives ? 1 : 0);
    if (c.survives) {
        EXPECT_NEAR(ps->particles().velocity(0).y, -0.5f * events[0].velocity.y, 1e-4);
        EXPECT_GE(ps->particles().position(0).y, -1e-5f);
    }
    Frames(1);
    EXPECT_EQ(recorder->hits.size(), 1u);  // told once, for the step it hit in
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Collisions,
    ::testing::Values(CollisionCase{"PlaneBounce", ParticleSystemCollisionType::Planes, 0, true},
                      CollisionCase{"PlaneKillsOnImpact", ParticleSystemCollisionType::Planes, 1, false},
                      CollisionCase{"ColliderBounce", ParticleSystemCollisionType::World, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, EachSystemIsOneDrawOfItsParticlesForTheCamerasThatSeeItsLayer) {
    auto* camObj = SceneObject::Create(scene, "Camera");
    camObj->transform()->set_position(Vec3(0, 0, -5));
    auto* cam = camObj->AddComponent<Camera>();
    auto* ps = Make([](ParticleSystem& p) { p.emission.bursts = {Burst(0, 25)}; });
    Frames(1);
    // This count covers one frame, while particleDraws is a running total, which is why the test
    // can end by expecting it still at 1.
    EXPECT_EQ(device->particlesLastFrame(), 25);
    EXPECT_EQ(device->particleDraws(), 1);
    ps->sceneObject()->set_layer(5);
    cam->cullingMask = ~(1 << 5);
    Frames(1);
    EXPECT_EQ(device->particlesLastFrame(), 0);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    // The camera sees the layer again, so only the emptiness of the system can explain the missing
    // draw.
    cam->cullingMask = ~0;
    Frames(1);
    EXPECT_EQ(device->particleDraws(), 1);  // nothing to draw, no draw
}

// A particle running along +X at one unit a second for a life of one second: its streak is half a
// unit long, grown in steps of the trail's vertex distance, and as wide as the trail says.
TEST_F(ParticleSystemTest, TrailsGrowInStepsOfTheirVertexDistanceAndNeedNoSizeWhenWidthStandsAlone) {
    // A vertex distance of 0 means no stepping and the full 0.5; 0.2 fits twice, giving 0.4; 0.6
    // does not fit once, giving 0. The width is 0.3 times the particle's size of 0, unless
    // sizeAffectsWidth is off and 0.3 stands alone.
    struct Case {
        float minVertexDistance;
        bool sizeAffectsWidth;
        float length, width;
    } const cases[] = {{0, true, 0.5f, 0.0f}, {0.2f, false, 0.4f, 0.3f}, {0.6f, false, 0.0f, 0.3f}};
    auto* camObj = SceneObject::Create(scene, "Camera");
    camObj->transform()->set_position(Vec3(0, 0, -5));
    auto* cam = camObj->AddComponent<Camera>();
    for (const Case& c : cases) {
        auto* ps = Make([&](ParticleSystem& p) {
            p.main.startLifetime = 1;
            p.main.startSpeed = 1;
            p.main.startSize = 0;
            // A box of zero size spawns at one point and sends particles along its local +Z, which
            // the turn of 90 degrees about y makes +X.
            p.shape.shapeType = ParticleSystemShapeType::Box;
            p.shape.scale = Vec3(0);
            p.shape.rotation = Vec3(0, 90, 0);
            p.emission.bursts = {Burst(0, 1)};
            p.trails.enabled = true;
            p.trails.lifetime = 0.5f;
            p.trails.widthOverTrail = 0.3f;
            p.trails.minVertexDistance = c.minVertexDistance;
            p.trails.sizeAffectsWidth = c.sizeAffectsWidth;
        });
        // One frame is enough: the particle has moved just 1/60 of a unit, yet the streak is
        // expected at the length that its speed and the trail's lifetime give.
        Frames(1);
        const ParticleBatch* batch = ps->PrepareBatch(*cam);
        ASSERT_NE(batch, nullptr);
        ASSERT_EQ(batch->count, 1);
        const ParticleInstance& i = batch->instances[0];
        EXPECT_NEAR(glm::length(Vec3(i.stretch[0], i.stretch[1], i.stretch[2])), c.length, 1e-4)
            << c.minVertexDistance;
        EXPECT_NEAR(i.size, c.width, 1e-5) << c.minVertexDistance;
        DestroyImmediate(ps->sceneObject());
    }
}

struct BadValueCase {
    const char* name;
    std::function<void(ParticleSystem&)> set;
    const char* problem;
    std::function<bool(const ParticleSystem&)> clamped;
};

class BadValues : public ParticleFixture, public ::testing::WithParamInterface<BadValueCase> {};

TEST_P(BadValues, AreNamedByTheCheckAndClampedWithAWarningWhenPlayed) {
    const BadValueCase& c = GetParam();
    // Must exist before Make, because the warning is logged while Make activates the object.
    LogCapture log;
    auto* ps = Make([&](ParticleSystem& p) { c.set(p); });
    bool named = false;
    // The check reads the values as authored; waking has clamped this one, so check a twin.
    auto* twin = SceneObject::Create(scene, "Twin");
    // Kept inactive, so the twin does not wake and its values stay as set.
    twin->SetActive(false);
    auto* raw = twin->AddComponent<ParticleSystem>();
    c.set(*raw);
    for (auto& line : raw->Problems()) named |= line.find(c.problem) != std::string::npos;
    EXPECT_TRUE(named) << c.problem;
    EXPECT_TRUE(log.ContainsSubstring(std::string("ParticleSystem on 'Particles': ") + c.problem));
    EXPECT_TRUE(c.clamped(*ps));
    Frames(3);  // and it runs
}

INSTANTIATE_TEST_SUITE_P(
    Settings, BadValues,
    ::testing::Values(
        BadValueCase{"NoMaxParticles", [](ParticleSystem& p) { p.main.maxParticles = 0; },
                     "main.maxParticles is 0",
                     [](const ParticleSystem& p) { return p.main.maxParticles == 1; }},
        BadValueCase{"AbsurdMaxParticles", [](ParticleSystem& p) { p.main.maxParticles = 50000000; },
                     "main.maxParticles is 50000000",
                     [](const ParticleSystem& p) {
                         return p.main.maxParticles == ParticleSystem::kMaxParticlesLimit;
                     }},
        BadValueCase{"NegativeRate", [](ParticleSystem& p) { p.emission.rateOverTime = -5; },
                     "emission.rateOverTime is negative",
                     [](const ParticleSystem& p) { return p.emission.rateOverTime.minValue() == 0; }},
        BadValueCase{"NegativeLifetime",
                     [](ParticleSystem& p) { p.main.startLifetime = MinMaxCurve::Between(-1, 2); },
                     "main.startLifetime is negative",
                     [](const ParticleSystem& p) { return p.main.startLifetime.minValue() == 0; }},
        BadValueCase{"NegativeBurst", [](ParticleSystem& p) { p.emission.bursts = {Burst(0, -4, 0, 0)}; },
                     "emission.bursts[0].count is negative",
                     [](const ParticleSystem& p) {
                         // The row also passes 0 cycles and a 0 interval. Only the count is looked
                         // for by name, but the interval must come out above 0 too.
                         return p.emission.bursts[0].count.minValue() == 0 &&
                                p.emission.bursts[0].repeatInterval > 0;
                     }},
        BadValueCase{"ZeroDuration", [](ParticleSystem& p) { p.main.duration = 0; }, "main.duration is 0",
                     [](const ParticleSystem& p) { return p.main.duration > 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleSystemTest, MissingTextureIsAProblemAndDrawsSoftDotsWithOneWarning) {
    auto* camObj = SceneObject::Create(scene, "Camera");
    camObj->transform()->set_position(Vec3(0, 0, -5));
    camObj->AddComponent<Camera>();
    LogCapture log;
    auto* ps = Make([](ParticleSystem& p) { p.emission.rateOverTime = 30; });
    bool named = false;
    for (auto& line : ps->Problems()) named |= line.rfind("renderer has no texture", 0) == 0;
    EXPECT_TRUE(named);
    Frames(5);
    // Five frames are run and the whole list must equal one entry, so a warning repeated per
    // frame, or any other warning, fails the test.
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{"ParticleSystem on 'Particles' has no texture (renderer.texture or "
                                       "its material's); drawn as soft dots"});
    EXPECT_GT(device->particlesDrawn(), 0);
}

}  // namespace
}  // namespace arbook
