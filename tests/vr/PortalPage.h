#pragma once
// The AR scene "AR_Main" with a page that leads into VR: a fade, the audio library, the page's
// particle effect (optional), the headset warning screen, and the page object (inactive, so that
// a test adds its experience and portals before their Awake) with another experience on it that
// writes to the journal when it is turned on or off.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VrScene.h"
#include "platform/tween/Tweens.h"
#include "tracking/ExperienceHooks.h"
#include "tracking/PageExperience.h"
#include "vr/VRWarningScreen.h"

namespace arbook::testing {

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

class ArPortalScene {
public:
    ArPortalScene(DisplayMode mode, bool particles, const std::vector<std::string>& scenes,
                  const std::map<std::string, std::string>& clips = {}) {
        Log::SetStderr(false);
        ResetVrStatics(mode);
        book = std::make_unique<TargetBook>(scenes, clips);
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
    }
    ~ArPortalScene() {
        ExperienceHooks::findParticles = savedParticles;
        Log::SetStderr(true);
    }

    // Whether the object at `path` below the page has an enabled box collider.
    bool Gazeable(const std::string& path) {
        return engine.Find("Page")->transform()->Find(path)->GetComponent<BoxCollider>()->enabled();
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
    int transitioningFrames = 0;
    std::function<IExperienceParticles*()> savedParticles;
};

}  // namespace arbook::testing
