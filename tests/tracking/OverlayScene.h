#pragma once
// The AR scene with its real overlays: the particle manager (teleport and transition effects, and
// an effect of the page's own),
// the back button's anchor, the AR/VR choice buttons and a screen fade, on top of ArScene's pages.

#include <gtest/gtest.h>

#include "ArScene.h"
#include "platform/core/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "shell/ScreenFade.h"
#include "tracking/ARBackButtonAnchor.h"
#include "tracking/ARChoiceButtonAnchor.h"
#include "tracking/ARVRButtonManager.h"
#include "tracking/ParticleManager.h"

namespace arbook::testing {

class OverlayScene : public ArScene {
public:
    OverlayScene() {
        SceneObject* m = SceneObject::Create(*scene, "ParticleManager");
        particles = m->AddComponent<ParticleManager>();
        particles->teleport = Effect("Teleport", m->transform());
        particles->transition = Effect("Transition", m->transform());
        particles->transition->sceneObject()->SetActive(false);
        sparkles = Effect("Sparkles", m->transform());

        SceneObject* a = SceneObject::Create(*scene, "BackButtonAnchor");
        a->transform()->set_localScale(Vec3(0.5f));
        anchor = a->AddComponent<ARBackButtonAnchor>();

        SceneObject* b = SceneObject::Create(*scene, "Buttons");
        buttons = b->AddComponent<ARVRButtonManager>();
        buttons->_goToArButton =
            SceneObject::Create(*scene, "GoToAR", b->transform())->AddComponent<ARChoiceButtonAnchor>();
        buttons->_goToVrButton =
            SceneObject::Create(*scene, "GoToVR", b->transform())->AddComponent<ARChoiceButtonAnchor>();

        fade = SceneObject::Create(*scene, "Fade")->AddComponent<ScreenFade>();
    }

    ParticleSystem* Effect(const char* name, Transform* parent) {
        auto* ps = SceneObject::Create(*scene, name, parent)->AddComponent<ParticleSystem>();
        ps->emission.rateOverTime = 30;
        ps->main.startSpeed = 0.1f;
        return ps;
    }

    ParticleManager* particles = nullptr;
    ParticleSystem* sparkles = nullptr;  // the page's own effect, another child of the manager
    ARBackButtonAnchor* anchor = nullptr;
    ARVRButtonManager* buttons = nullptr;
    ScreenFade* fade = nullptr;
};

}  // namespace arbook::testing
