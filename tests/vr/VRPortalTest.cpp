// From a page into VR: portals, the transition effect, the mixed-mode warning, the lab's data.

#include <gtest/gtest.h>

#include "VrScene.h"
#include "platform/tween/Tweens.h"
#include "tracking/ExperienceHooks.h"
#include "vr/InteractiveVR.h"
#include "vr/InteractiveVRLab.h"
#include "vr/VRExperience.h"
#include "vr/VRExperienceLab.h"
#include "vr/VRWarningScreen.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// Another experience on the page, to see it turned off by a portal's click.
class JournalPage : public PageExperience {
public:
    std::vector<std::string>* journal = nullptr;
    void TurnOnExperienceBehavior() override { journal->push_back("other on"); }
    void TurnOffExperienceBehavior() override { journal->push_back("other off"); }
    void ResetExperienceBehavior() override {}
    void TargetFoundBehavior() override {}
    void TargetLostBehavior() override {}
};

// The page's particle effect: its teleport grows for a second, then fades the screen out.
class FakeParticles : public Component, public IExperienceParticles {
public:
    std::vector<std::string>* journal = nullptr;
    void ConnectToExperience(Transform*) override { journal->push_back("particles connect"); }
    void DisconnectFromExperience() override { journal->push_back("particles disconnect"); }
    void TransitionEffect(std::function<void()> onComplete) override {
        journal->push_back("teleport");
        Tweens::Value(sceneObject(), 0.0f, 1.0f, kSeconds).OnComplete([onComplete] {
            if (ScreenFade* fade = ScreenFade::Instance()) fade->FadeOut(onComplete);
        });
    }
    static constexpr float kSeconds = 1.0f;
};

class PortalPage {
public:
    explicit PortalPage(DisplayMode mode, bool particles,
                        std::vector<std::string> portals = {"VR_A", "VR_B"}) {
        Log::SetStderr(false);
        ResetVrStatics(mode);
        book = std::make_unique<TargetBook>(std::vector<std::string>{"VR_A", "VR_B", "Lab"});
        engine.SetActiveScene(engine.CreateScene("AR_Main"));
        SceneObject* overlay = SceneObject::Create("Overlay");
        overlay->AddComponent<Image>()->set_color(Color(0, 0, 0, 0));
        overlay->SetActive(false);
        SceneObject* f = SceneObject::Create("Fade");
        f->SetActive(false);
        f->AddComponent<ScreenFade>()->fade = overlay;
        f->SetActive(true);
        SceneObject::Create("Audio")->AddComponent<AudioManager>();
        savedParticles = ExperienceHooks::findParticles;  // the particle module's own, restored after
        if (particles) {
            auto* p = SceneObject::Create("Particles")->AddComponent<FakeParticles>();
            p->journal = &journal;
            ExperienceHooks::findParticles = [p = Ref<FakeParticles>(p)] { return p.get(); };
        } else {
            ExperienceHooks::findParticles = nullptr;
        }
        warningObject = SceneObject::Create("Warning");
        warningObject->SetActive(false);
        warning = warningObject->AddComponent<VRWarningScreen>();
        for (int i = 0; i < 8; ++i) {
            SceneObject* picture =
                SceneObject::Create("Frame" + std::to_string(i), warningObject->transform());
            picture->SetActive(false);
            (i < 4 ? warning->LeftImages : warning->RightImages).emplace_back(picture);
        }
        page = SceneObject::Create("Page");
        page->SetActive(false);
        other = page->AddComponent<JournalPage>();
        other->journal = &journal;
        experience = page->AddComponent<VRExperience>();
        experience->vrWarningScreen = warning;
        experience->vrScene = "VR_A";
        for (auto& scene : portals) {
            SceneObject* o = SceneObject::Create("Portal " + scene, page->transform());
            o->AddComponent<BoxCollider>()->set_enabled(false);
            o->AddComponent<InteractiveVR>()->vrScene = scene;
        }
        page->SetActive(true);
    }
    ~PortalPage() {
        ExperienceHooks::findParticles = savedParticles;
        Log::SetStderr(true);
    }

    InteractiveVR* Portal(const std::string& scene) {
        return engine.Find("Page/Portal " + scene)->GetComponent<InteractiveVR>();
    }
    bool Gazeable(const std::string& scene) {
        return engine.Find("Page")
            ->transform()
            ->Find("Portal " + scene)
            ->GetComponent<BoxCollider>()
            ->enabled();
    }
    // Steps until `scene` is open; the frames it took, or -1.
    int StepUntilOpen(const std::string& scene, double seconds) {
        for (int f = 1; f <= int(seconds * 60); ++f) {
            engine.Step(1.0 / 60);
            if (TargetBook::Active() == scene) return f;
            if (StereoVRHelper::transitioning) transitioningFrames = f;
        }
        return -1;
    }

    LogCapture log;
    Engine engine;
    std::unique_ptr<TargetBook> book;
    std::vector<std::string> journal;
    SceneObject* page = nullptr;
    SceneObject* warningObject = nullptr;
    VRWarningScreen* warning = nullptr;
    JournalPage* other = nullptr;
    VRExperience* experience = nullptr;
    int transitioningFrames = 0;
    std::function<IExperienceParticles*()> savedParticles;
};

struct PortalCase {
    const char* name;
    const char* portal;
    bool particles;
    int framesToLoad;  // effect, fade-out, and the load in the next frame
};

void PrintTo(const PortalCase& c, std::ostream* os) { *os << c.name; }

class Portals : public ::testing::TestWithParam<PortalCase> {};

TEST_P(Portals, TheClickedPortalsSceneLoadsOnceTheScreenIsOpaque) {
    const PortalCase& c = GetParam();
    PortalPage ar(DisplayMode::Headset, c.particles);
    ar.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(ar.Gazeable("VR_A"));
    EXPECT_TRUE(ar.Gazeable("VR_B"));
    InteractiveVR* portal = ar.Portal(c.portal);
    portal->Clicked();
    EXPECT_EQ(ar.journal.front(), "other off") << "every experience on the page goes off";
    EXPECT_EQ(ar.journal.back(), c.particles ? "teleport" : "other off");
    EXPECT_FALSE(portal->sceneObject()->activeSelf()) << "single-use";
    EXPECT_FALSE(ar.Gazeable(c.portal == std::string("VR_A") ? "VR_B" : "VR_A"));
    EXPECT_EQ(ar.experience->vrScene, c.portal);
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_TRUE(AudioManager::IsPlaying("Vortex"));
    EXPECT_EQ(ar.StepUntilOpen(c.portal, 3), c.framesToLoad);
    EXPECT_FALSE(StereoVRHelper::transitioning) << "cleared just before the load";
    EXPECT_GE(ar.transitioningFrames, c.framesToLoad - 2) << "set all the way to the fade's end";
}

INSTANTIATE_TEST_SUITE_P(VrFrame, Portals,
                         ::testing::Values(PortalCase{"FirstPortalWithTheParticleEffect", "VR_A", true, 92},
                                           PortalCase{"SecondPortalWithTheParticleEffect", "VR_B", true, 92},
                                           PortalCase{"WithoutAParticleEffectAPlainFade", "VR_B", false, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VRExperience, APageWithoutPortalsGoesIntoVrWhenItsExperiencesTurnOn) {
    PortalPage ar(DisplayMode::Mono, false, {});
    EXPECT_FALSE(StereoVRHelper::transitioning);
    ar.experience->TurnOnExperienceBehavior();
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_EQ(ar.StepUntilOpen("VR_A", 1), 31);
}

TEST(VRExperience, MixedModeShowsTheHeadsetWarningForTwelveSecondsBetweenFades) {
    PortalPage ar(DisplayMode::Mixed, false);
    ar.experience->TurnOnExperienceBehavior();
    ar.Portal("VR_B")->Clicked();
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += ar.warning->LeftImages[size_t(i)]->activeSelf() ? char('0' + i) : '-';
        return s;
    };
    ar.engine.Step(1.0 / 60);
    std::vector<std::string> frames;
    int loadedAt = -1;
    for (int f = 2; f < 60 * 15 && loadedAt < 0; ++f) {
        ar.engine.Step(1.0 / 60);
        if (TargetBook::Active() == "VR_B") {
            loadedAt = f;
            break;
        }
        if (frames.empty() || frames.back() != shown()) frames.push_back(shown());
    }
    // Out (0.5 s), in (0.5 s), the countdown (12 s), out (0.5 s), then the load.
    EXPECT_NEAR(loadedAt, 60 * 13.5, 4);
    EXPECT_EQ(frames, (std::vector<std::string>{"----", "0---", "-1--", "--2-", "---3", "0---", "-1--",
                                                "--2-", "---3"}));
    EXPECT_TRUE(ar.log.Contains("Loading Screen!"));
    for (int n = 1; n <= 8; ++n) EXPECT_TRUE(ar.log.Contains(std::to_string(n))) << n;
}

TEST(VRExperience, LosingThePageLetsTheParticlesGoAndTheGazeOffThePortals) {
    PortalPage ar(DisplayMode::Mono, true);
    ar.experience->TurnOnExperienceBehavior();
    ar.experience->TargetLostBehavior();
    EXPECT_FALSE(ar.Gazeable("VR_A"));
    EXPECT_FALSE(ar.Gazeable("VR_B"));
    EXPECT_EQ(ar.journal, std::vector<std::string>{"particles disconnect"});
}

TEST(VRExperienceLab, TheLabPortalHandsItsExperimentToTheLabScene) {
    PortalPage ar(DisplayMode::Mono, false, {});
    SceneObject* lab = SceneObject::Create("Lab page");
    lab->SetActive(false);
    auto* experience = lab->AddComponent<VRExperienceLab>();
    SceneObject* portalObject = SceneObject::Create("Lab portal", lab->transform());
    portalObject->AddComponent<BoxCollider>();
    auto* portal = portalObject->AddComponent<InteractiveVRLab>();
    portal->vrScene = "Lab";
    portal->labVRData = std::make_shared<Object>("Acids and bases");
    lab->SetActive(true);
    EXPECT_EQ(portal->pageExperience.get(), experience);
    std::shared_ptr<Object> handed;
    InteractiveVRLab::handToLab = [&](std::shared_ptr<Object> data) { handed = std::move(data); };
    experience->TurnOnExperienceBehavior();
    portal->Clicked();
    InteractiveVRLab::handToLab = nullptr;
    EXPECT_EQ(handed, portal->labVRData);
    EXPECT_EQ(ar.StepUntilOpen("Lab", 1), 31);
}

}  // namespace
