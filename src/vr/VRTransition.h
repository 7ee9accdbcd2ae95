#pragma once
// The steps the page-to-VR experiences share: the portal's transition effect (the page's particle
// effect, or a plain fade-out without one), and entering the VR scene once the screen is opaque,
// by way of the headset warning in mixed mode.

#include <functional>

namespace arbook {

class PageExperience;

class VRTransition {
public:
    // `onFaded` runs once the effect has played and the screen is opaque.
    static void PlayEffect(std::function<void()> onFaded);
    // In mono and headset mode: clears StereoVRHelper.transitioning and runs `load`. In mixed
    // mode the experience's warning screen shows first, between a fade-in and a fade-out.
    static void Enter(PageExperience& experience, std::function<void()> load);
    // The page was lost: the particle effect stops and lets go of the experience.
    static void DetachParticles();
};

}  // namespace arbook
