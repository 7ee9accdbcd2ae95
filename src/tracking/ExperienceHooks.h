#pragma once
// How experience control reaches what is built after it: the AR overlays that follow the current
// page (particle effect, back button anchor, AR/VR choice buttons), the gaze reticle and the VR
// transition flag. Each of those classes sets its hook when its module loads, and its finder
// answers with its live single instance (or null). An unset hook, or a finder that finds nothing,
// makes the call a no-op, so the AR scene runs with any of them absent.
//
//   class ParticleManager : public Component, public IExperienceParticles { ... };
//   // ParticleManager.cpp, at namespace scope:
//   const bool kHooked = (ExperienceHooks::findParticles = [] { return ParticleManager::Instance.get(); }, true);
//   // StereoVRHelper.cpp:
//   const bool kHooked = (ExperienceHooks::transitioning = &StereoVRHelper::transitioning, true);

#include <functional>

namespace arbook {

class ExperienceControl;
class Transform;

// The particle effect that follows the page (ParticleManager).
class IExperienceParticles {
public:
    virtual ~IExperienceParticles() = default;
    virtual void ConnectToExperience(Transform* imageTarget) = 0;
    virtual void DisconnectFromExperience() = 0;
    // The portal's transition into a VR scene; `onComplete` runs once the screen has faded out.
    virtual void TransitionEffect(std::function<void()> onComplete) = 0;
};

// The AR back button's anchor (ARBackButtonAnchor); pages may place it through its transform.
class IExperienceBackButton {
public:
    virtual ~IExperienceBackButton() = default;
    virtual void ConnectToExperience(ExperienceControl* experience) = 0;
    virtual void DisconnectFromExperience() = 0;
    virtual Transform* anchorTransform() = 0;
};

// The AR/VR choice buttons (ARVRButtonManager).
class IExperienceButtons {
public:
    virtual ~IExperienceButtons() = default;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void ConnectToExperience(ExperienceControl* experience) = 0;
};

class ExperienceHooks {
public:
    static inline std::function<IExperienceParticles*()> findParticles;
    static inline std::function<IExperienceBackButton*()> findBackButton;
    static inline std::function<IExperienceButtons*()> findButtons;
    // Shows or hides the scene's gaze reticle (GazeReticle.instance.ToggleOnOff).
    static inline std::function<void(bool on)> toggleReticle;
    // StereoVRHelper.transitioning, once the VR module points it at its flag.
    static inline const bool* transitioning = nullptr;

    static IExperienceParticles* particles() { return findParticles ? findParticles() : nullptr; }
    static IExperienceBackButton* backButton() { return findBackButton ? findBackButton() : nullptr; }
    static IExperienceButtons* buttons() { return findButtons ? findButtons() : nullptr; }
    static void ToggleReticle(bool on) {
        if (toggleReticle) toggleReticle(on);
    }
    static bool isTransitioning() { return transitioning && *transitioning; }
};

}  // namespace arbook
