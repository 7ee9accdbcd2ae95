/*
 * Swaps the experience hooks for functions that hand out small recording objects, so a test can
 * read in one ordered journal what the tracking code asked of its overlays. Construction saves the
 * current hooks before installing its own, and destruction puts them back. The objects, the
 * reticle hook and the test share one journal vector by reference, so that vector must outlive the
 * fake.
 */
#pragma once
// Stand-ins for the AR overlays and the reticle that experience control reaches through its
// hooks; each call goes into the scene's journal.

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "tracking/ExperienceControl.h"
#include "tracking/ExperienceHooks.h"

namespace arbook::testing {

class FakeOverlays {
public:
    // The installed lambdas capture this, so the object has to stay at one address for as long as
    // its hooks are in place. The scene is needed only by the back button, which creates its
    // anchor object there.
    FakeOverlays(std::vector<std::string>& journal, Scene& scene)
        : particles_(journal),
          backButton_(journal, scene),
          buttons_(journal),
          journal_(journal),
          savedParticles_(ExperienceHooks::findParticles),
          savedBackButton_(ExperienceHooks::findBackButton),
          savedButtons_(ExperienceHooks::findButtons),
          savedReticle_(ExperienceHooks::toggleReticle) {
        ExperienceHooks::findParticles = [this]() -> IExperienceParticles* { return &particles_; };
        ExperienceHooks::findBackButton = [this]() -> IExperienceBackButton* { return &backButton_; };
        ExperienceHooks::findButtons = [this]() -> IExperienceButtons* { return &buttons_; };
        ExperienceHooks::toggleReticle = [this](bool on) {
            journal_.push_back(on ? "reticle.on" : "reticle.off");
        };
    }
    // The hooks the overlays' own modules installed come back.
    ~FakeOverlays() {
        // Runs before the members are destroyed, so no hook is left pointing at a dead overlay.
        // Nested fakes must be destroyed in reverse order, since each one restores whatever it
        // found installed.
        ExperienceHooks::findParticles = savedParticles_;
        ExperienceHooks::findBackButton = savedBackButton_;
        ExperienceHooks::findButtons = savedButtons_;
        ExperienceHooks::toggleReticle = savedReticle_;
    }

    Transform* anchor() { return backButton_.anchorTransform(); }

private:
    struct Particles : IExperienceParticles {
        explicit Particles(std::vector<std::string>& j) : journal(j) {}
        // A null target is accepted and recorded as "none".
        void ConnectToExperience(Transform* imageTarget) override {
            journal.push_back("particles.connect " +
                              (imageTarget ? imageTarget->sceneObject()->name() : "none"));
        }
        void DisconnectFromExperience() override { journal.push_back("particles.disconnect"); }
        void TransitionEffect(std::function<void()> onComplete) override {
            journal.push_back("particles.transition");
            // The completion runs inside the call, so whatever it records directly follows
            // "particles.transition" in the journal, with no frame stepped between.
            if (onComplete) onComplete();
        }
        std::vector<std::string>& journal;
    };
    struct BackButton : IExperienceBackButton {
        BackButton(std::vector<std::string>& j, Scene& scene)
            : journal(j), object(SceneObject::Create(scene, "BackButtonAnchor")) {}
        // Dereferences the experience without a null check, so callers must pass a live one. The
        // same holds for the buttons below.
        void ConnectToExperience(ExperienceControl* experience) override {
            journal.push_back("back.connect " + experience->sceneObject()->name());
        }
        void DisconnectFromExperience() override { journal.push_back("back.disconnect"); }
        // Gives null when the reference no longer yields an object.
        Transform* anchorTransform() override { return object ? object->transform() : nullptr; }
        std::vector<std::string>& journal;
        Ref<SceneObject> object;
    };
    struct Buttons : IExperienceButtons {
        explicit Buttons(std::vector<std::string>& j) : journal(j) {}
        void Enable() override { journal.push_back("buttons.enable"); }
        void Disable() override { journal.push_back("buttons.disable"); }
        void ConnectToExperience(ExperienceControl* experience) override {
            journal.push_back("buttons.connect " + experience->sceneObject()->name());
        }
        std::vector<std::string>& journal;
    };

    Particles particles_;
    BackButton backButton_;
    Buttons buttons_;
    std::vector<std::string>& journal_;
    decltype(ExperienceHooks::findParticles) savedParticles_;
    decltype(ExperienceHooks::findBackButton) savedBackButton_;
    decltype(ExperienceHooks::findButtons) savedButtons_;
    decltype(ExperienceHooks::toggleReticle) savedReticle_;
};

}  // namespace arbook::testing
