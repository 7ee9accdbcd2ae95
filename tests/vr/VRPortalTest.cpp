// From a page into VR: portals, the transition effect, the mixed-mode warning, the lab's data.

#include <gtest/gtest.h>

#include "PortalPage.h"
#include "vr/InteractiveVR.h"
#include "vr/InteractiveVRLab.h"
#include "vr/VRExperience.h"
#include "vr/VRExperienceLab.h"

using namespace arbook;
using namespace arbook::testing;

namespace {

// A page with one VRExperience and a child object for each portal, put together while inactive and
// switched on last, so that the components start with their fields set.
class PortalPage : public ArPortalScene {
public:
    // An empty portals list makes a page that goes into VR by itself. The book's scenes do not
    // depend on the list, so each target can be loaded in any test.
    explicit PortalPage(DisplayMode mode, bool particles, std::vector<std::string> portals = {"VR_A", "VR_B"})
        : ArPortalScene(mode, particles, {"VR_A", "VR_B", "Lab"}) {
        experience = page->AddComponent<VRExperience>();
        experience->vrWarningScreen = warning;
        experience->vrScene = "VR_A";
        for (auto& scene : portals) {
            SceneObject* o = SceneObject::Create("Portal " + scene, page->transform());
            // Starts disabled: a portal is not open to the gaze until the page's experiences turn
            // on.
            o->AddComponent<BoxCollider>()->set_enabled(false);
            o->AddComponent<InteractiveVR>()->vrScene = scene;
        }
        page->SetActive(true);
    }

    // The scene must be one of the portals given to the constructor, as the object found is used
    // directly.
    InteractiveVR* Portal(const std::string& scene) {
        return engine.Find("Page/Portal " + scene)->GetComponent<InteractiveVR>();
    }
    bool Gazeable(const std::string& scene) { return ArPortalScene::Gazeable("Portal " + scene); }

    VRExperience* experience = nullptr;
};

// A plain fade takes 31 frames, 30 for the half second and one for the load; the particle effect
// adds 61 in front of it, which gives 92.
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
    // The order matters: the page's other experiences go off before the teleport effect is
    // started, so "other off" is first in the journal and "teleport", where there are particles,
    // last.
    EXPECT_EQ(ar.journal.front(), "other off") << "every experience on the page goes off";
    EXPECT_EQ(ar.journal.back(), c.particles ? "teleport" : "other off");
    EXPECT_FALSE(portal->sceneObject()->activeSelf()) << "single-use";
    // Looks at the portal that was not clicked: it must close to the gaze as well, or a second
    // choice could be made during the transition.
    EXPECT_FALSE(ar.Gazeable(c.portal == std::string("VR_A") ? "VR_B" : "VR_A"));
    // The experience starts with "VR_A", so the cases that click VR_B show that the portal's scene
    // replaces the page's own.
    EXPECT_EQ(ar.experience->vrScene, c.portal);
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_TRUE(AudioManager::IsPlaying("Vortex"));
    EXPECT_EQ(ar.StepUntilOpen(c.portal, 3), c.framesToLoad);
    EXPECT_FALSE(StereoVRHelper::transitioning) << "cleared just before the load";
    // The flag is cleared just before the load, so up to two frames may lack it: at least 90 of 92
    // with particles, 29 of 31 without.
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
    // No portal is clicked here: turning the experiences on starts the transition within the call,
    // and the load follows after the same 31 frames as a plain fade.
    EXPECT_TRUE(StereoVRHelper::transitioning);
    EXPECT_EQ(ar.StepUntilOpen("VR_A", 1), 31);
}

TEST(VRExperience, MixedModeShowsTheHeadsetWarningForTwelveSecondsBetweenFades) {
    PortalPage ar(DisplayMode::Mixed, false);
    ar.experience->TurnOnExperienceBehavior();
    ar.Portal("VR_B")->Clicked();
    // Draws the four left-eye images as text, a digit for one that is shown and a dash for one
    // that is not: "-1--" means only the second is visible.
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += ar.warning->LeftImages[size_t(i)]->activeSelf() ? char('0' + i) : '-';
        return s;
    };
    ar.engine.Step(1.0 / 60);
    std::vector<std::string> frames;
    int loadedAt = -1;
    // Counts from 2 because one step has already been made, so loadedAt is the number of frames
    // since the click.
    for (int f = 2; f < 60 * 15 && loadedAt < 0; ++f) {
        ar.engine.Step(1.0 / 60);
        if (TargetBook::Active() == "VR_B") {
            loadedAt = f;
            break;
        }
        // Only changes are kept, so the list holds the order of the pictures and not how long each
        // stayed.
        if (frames.empty() || frames.back() != shown()) frames.push_back(shown());
    }
    // Out (0.5 s), in (0.5 s), the countdown (12 s), out (0.5 s), then the load.
    EXPECT_NEAR(loadedAt, 60 * 13.5, 4);
    // Nothing is shown during the first fade-out, then the four images run through twice. These
    // eight steps fill the twelve seconds and match the numbers 1 to 8 looked for in the log.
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
    // The journal must hold this one entry: losing the page neither teleports nor turns the other
    // experiences off.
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
    // Nothing here assigns pageExperience; the portal has to find the lab page's experience by
    // itself once the page is active.
    EXPECT_EQ(portal->pageExperience.get(), experience);
    std::shared_ptr<Object> handed;
    // The hook is static and its lambda refers to the local handed, so it is cleared before the
    // test ends. Clearing it right after the click also means that the hand-over must happen
    // inside Clicked, not at the load.
    InteractiveVRLab::handToLab = [&](std::shared_ptr<Object> data) { handed = std::move(data); };
    experience->TurnOnExperienceBehavior();
    portal->Clicked();
    InteractiveVRLab::handToLab = nullptr;
    // Compares pointers: the lab scene gets the very object of the portal, not an equal copy.
    EXPECT_EQ(handed, portal->labVRData);
    EXPECT_EQ(ar.StepUntilOpen("Lab", 1), 31);
}

}  // namespace
