// The cave: stalactites that grow one after another from the ceiling with their sparkle and drip
// riding the tip, drops heard where they land, and the two ways out (the timeline's exit, which
// records the trip, and the back button).

#include <gtest/gtest.h>

#include "TripScene.h"
#include "fieldtrips/CaveVRDrip.h"
#include "fieldtrips/CaveVRExperience.h"
#include "fieldtrips/CaveVRStalactite.h"
#include "platform/core/Random.h"
#include "platform/media/AudioListener.h"
#include "platform/media/OfflineAudioOutput.h"
#include "platform/particles/ParticleSystem.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Builds small cave scenes, steps them frame by frame and compares scale, positions, sound and
// scene changes with what the trip should do. MakeStalactite makes one hanging object tree, and
// the Cave fixture sets several under one root with a narration timeline; the tests then read the
// parts through `hanging` and the trip through `cave`. Both builders keep their root inactive
// until the fields are filled and activate it last. The growth and exit suites reuse the fixture
// with a parameter. The last test needs no cave: it drops one particle on a floor and measures the
// recorded stereo sound.
struct Stalactite {
    CaveVRStalactite* component;
    SceneObject* anchor;
    SceneObject* tip;
    SceneObject* twinkle;
    ParticleSystem* drip;
};

// A stalactite hanging at `x` under the ceiling: the tip at the bottom of its scaled anchor.
Stalactite MakeStalactite(TripScene& s, Transform* parent, float x) {
    Stalactite st{};
    SceneObject* root = SceneObject::Create("Stalactite", parent);
    root->SetActive(false);
    root->transform()->set_position(Vec3(x, 3, 2));
    st.anchor = SceneObject::Create("Scale", root->transform());
    // Width and depth differ from 1 and from each other, so a growth that touched them would show.
    // At height 1 the tip's local -1 puts it one unit below the anchor; at height 0 it coincides
    // with the anchor.
    st.anchor->transform()->set_localScale(Vec3(0.3f, 1, 0.4f));
    st.tip = SceneObject::Create("Tip", st.anchor->transform());
    st.tip->transform()->set_localPosition(Vec3(0, -1, 0));
    // The twinkle and the drip hang from the root and not from the scaled anchor, so growth does
    // not carry them along. They stay on the tip only if something moves them there, which the
    // growth test measures.
    st.twinkle = SceneObject::Create("Twinkle", root->transform());
    SceneObject* drip = SceneObject::Create("Drip", root->transform());
    st.drip = drip->AddComponent<ParticleSystem>();
    st.drip->main.playOnAwake = false;
    st.component = root->AddComponent<CaveVRStalactite>();
    st.component->scaleAnchor = st.anchor;
    st.component->particleSystemAnchor = st.tip->transform();
    st.component->twinkleEffect = st.twinkle->transform();
    st.component->dripParticleSystem = st.drip;
    (void)s;
    root->SetActive(true);
    return st;
}

class Cave : public ::testing::Test {
protected:
    // Hangs the stalactites at x = 0, 1, 2 and so on. Nothing here fills `caveVRStalactites`, yet
    // the first test expects it to hold both, so the experience has to gather them itself once the
    // root is activated.
    CaveVRExperience* MakeCave(int stalactites, float narration = 30) {
        SceneObject* root = SceneObject::Create("Cave");
        root->SetActive(false);
        for (int i = 0; i < stalactites; ++i)
            hanging.push_back(MakeStalactite(s, root->transform(), float(i)));
        TimelinePlayer* narrator = s.Timeline(root, narration);
        cave = root->AddComponent<CaveVRExperience>();
        cave->director = narrator;
        root->SetActive(true);
        return cave;
    }
    TripScene s;
    // Kept in creation order. The growth test compares each entry with the one before it, so this
    // order must also be the order of growing.
    std::vector<Stalactite> hanging;
    CaveVRExperience* cave = nullptr;
};

TEST_F(Cave, StalactitesStartAtZeroHeightWithTheirDripOnTheTip) {
    MakeCave(2);
    for (auto& st : hanging) {
        EXPECT_EQ(st.anchor->transform()->localScale(), Vec3(0.3f, 0, 0.4f)) << "only the height is zero";
        EXPECT_EQ(st.drip->transform()->position(), st.tip->transform()->position());
    }
    EXPECT_EQ(cave->caveVRStalactites.size(), 2u);
}

TEST_F(Cave, StartPlaysTheMusicTheDripLoopAndTheNarrationWithTheBackButtonShown) {
    MakeCave(1);
    s.Step(2);
    EXPECT_TRUE(AudioManager::IsPlaying("CaveMusic"));
    EXPECT_TRUE(AudioManager::IsPlaying("DripLoop"));
    EXPECT_TRUE(cave->director->isPlaying());
    EXPECT_TRUE(s.anchor->isShowing);
}

class CaveGrowth : public Cave, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(CaveGrowth, EachStalactiteStartsGrowingAFewTenthsAfterThePreviousAndTakesFourToSixSeconds) {
    // Seeded before the cave is built, so that the random delays and durations repeat exactly for
    // a given parameter.
    Random::InitState(GetParam());
    MakeCave(3);
    s.Step();
    cave->GrowStalactite();
    // -1 means not seen yet, so only the first frame that meets each condition is stored. Times
    // count from the GrowStalactite call, the first step after it being frame 1.
    std::vector<double> started(3, -1), grown(3, -1);
    for (int f = 1; f <= int(12 / VrScene::kDt); ++f) {
        s.Step();
        for (size_t i = 0; i < 3; ++i) {
            const float y = hanging[i].anchor->transform()->localScale().y;
            if (y > 0 && started[i] < 0) started[i] = f * VrScene::kDt;
            if (y >= 1 && grown[i] < 0) grown[i] = f * VrScene::kDt;
            // The sparkle and the drip ride the growing tip.
            if (started[i] > 0 && grown[i] < 0) {
                const Vec3 tip = hanging[i].tip->transform()->position();
                EXPECT_LT(glm::distance(hanging[i].twinkle->transform()->position(), tip), 1e-4f);
                EXPECT_LT(glm::distance(hanging[i].drip->transform()->position(), tip), 1e-4f);
            }
        }
    }
    // Starts and ends are noticed only on whole frames, so a difference between two of them can be
    // off by nearly a frame either way; the extra half covers rounding.
    const double frame = VrScene::kDt * 1.5;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_GT(started[i], 0);
        // The first delay runs from the GrowStalactite call, the later ones from the previous
        // start: starts at 0.3 and 0.7 s give delays of 0.3 and 0.4 s.
        const double after = started[i] - (i == 0 ? 0 : started[i - 1]);
        EXPECT_GE(after, CaveVRExperience::kMinStagger - frame);
        EXPECT_LE(after, CaveVRExperience::kMaxStagger + frame);
        ASSERT_GT(grown[i], 0);
        EXPECT_GE(grown[i] - started[i], CaveVRStalactite::kMinGrowSeconds - frame);
        EXPECT_LE(grown[i] - started[i], CaveVRStalactite::kMaxGrowSeconds + frame);
        EXPECT_FALSE(hanging[i].twinkle->activeSelf()) << "the sparkle goes once it is grown";
        EXPECT_EQ(hanging[i].anchor->transform()->localScale().y, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CaveGrowth, ::testing::Values(1u, 7u, 4242u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

struct ExitCase {
    const char* name;
    bool usedBackButton;
    int saves;
};

class CaveExit : public Cave, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(CaveExit, TheExitRecordsTheTripUnlessTheBackButtonWasUsedAndReturnsToTheBook) {
    MakeCave(1);
    s.Step(10);
    if (GetParam().usedBackButton) cave->UsedBackButton(true);
    cave->ExitScene();
    EXPECT_FALSE(cave->director->isPlaying());
    EXPECT_FALSE(s.anchor->isShowing);
    EXPECT_FALSE(s.anchor->sceneObject()->activeSelf());
    EXPECT_EQ(s.book.saves, GetParam().saves);
    EXPECT_GT(s.StepUntilActive("AR_Main", 2), 0) << "through the fade of the return to mono";
}

INSTANTIATE_TEST_SUITE_P(Cave, CaveExit,
                         ::testing::Values(ExitCase{"Completed", false, 1},
                                           ExitCase{"AfterTheBackButton", true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Cave, TheBackButtonStopsTheNarrationFadesOutAndReturnsWithoutRecording) {
    MakeCave(1);
    s.Step(10);
    // Copied before the click, so the comparison after the scene change needs nothing more from
    // `s.fade`.
    const float fadeTime = s.fade->fadeTime;
    s.ClickBack();
    EXPECT_FALSE(cave->director->isPlaying());
    EXPECT_FALSE(AudioManager::IsPlaying("CaveMusic")) << "fading out";
    const double back = s.StepUntilActive("AR_Main", 3);
    EXPECT_GE(back, fadeTime - 0.05);
    EXPECT_EQ(s.book.saves, 0);
}

// A drop from a stalactite to the right of the child lands on the floor and is heard there: from
// the right, not from the floor's middle in front of the child.
TEST_F(Cave, ADropIsHeardWhereItLands) {
    auto& out = s.engine.Service<AudioService>().UseOfflineOutput(48000);
    out.set_recording(true);
    SceneObject::Create("Ears")->AddComponent<AudioListener>();  // facing +Z, whatever the head does
    SceneObject* floor = SceneObject::Create("Floor");
    // The box is one unit high, so its top lies at y = 0. It spans x from -10 to 10 and z from -4
    // to 16, which puts the landing point at x = 4, z = 0 well inside. Its middle is straight
    // ahead of the listener, where a sound would be equally loud on both sides.
    floor->transform()->set_position(Vec3(0, -0.5f, 6));
    floor->AddComponent<BoxCollider>()->set_size(Vec3(20, 1, 20));
    SceneObject* dripObject = SceneObject::Create("Drip");
    dripObject->SetActive(false);
    dripObject->transform()->set_position(Vec3(4, 2, 0));
    auto* drip = dripObject->AddComponent<ParticleSystem>();
    drip->main.startSpeed = 0;
    drip->main.startLifetime = 3;
    drip->main.gravityModifier = 1;
    drip->main.loop = false;
    drip->main.simulationSpace = ParticleSystemSimulationSpace::World;
    drip->emission.rateOverTime = 0;
    // One particle at time zero, with no steady rate and no loop, makes exactly one drop. Without
    // start speed or shape it falls straight down from its object.
    drip->emission.bursts.push_back(ParticleBurst{0, 1});
    drip->shape.enabled = false;
    drip->collision.enabled = true;
    drip->collision.type = ParticleSystemCollisionType::World;
    drip->collision.sendCollisionMessages = true;
    // The drop loses its whole lifetime at the first hit, so it cannot bounce and land a second
    // time.
    drip->collision.lifetimeLoss = 1;
    dripObject->AddComponent<CaveVRDrip>();
    dripObject->SetActive(true);
    s.Step(60);  // the fall takes about 0.6 s
    const auto& frames = out.recorded();
    double left = 0, right = 0;
    // Samples alternate left and right, so each pass takes one pair and adds the squares, which
    // gives the energy per ear.
    for (size_t i = 0; i + 1 < frames.size(); i += 2) {
        left += frames[i] * frames[i];
        right += frames[i + 1] * frames[i + 1];
    }
    ASSERT_GT(left + right, 0) << "the drop was not heard";
    // Four times the energy is twice the amplitude, a clear lean to the right that a centred sound
    // could not reach.
    EXPECT_GT(right, 4 * left);
}

}  // namespace
