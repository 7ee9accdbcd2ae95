#include "experiences/ColoringExperience.h"

#include "experiences/InteractiveColoringPage.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ColoringExperience, [](auto& t) { t.Base(typeOf<PageExperience>); });

void ColoringExperience::FindPage() {
    if (!coloringPage) coloringPage = GetComponentInChildren<InteractiveColoringPage>(true);
}

// Looked up when created as well as before the first frame: the page's controller tells its
// experiences that the target is lost in its own Start, which may run before this one's.
void ColoringExperience::Awake() { FindPage(); }
void ColoringExperience::Start() { FindPage(); }

void ColoringExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    InteractiveColoringPage* page = coloringPage.get();
    if (!page) return;
    page->sceneObject()->SetActive(true);
    if (page->outline) page->outline->SetActive(true);
    page->set_IsTriggered(false);
}

void ColoringExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    if (InteractiveColoringPage* page = coloringPage.get()) page->sceneObject()->SetActive(false);
}

void ColoringExperience::ResetExperienceBehavior() {
    TurnOffExperience();
    TurnOnExperienceBehavior();
}

void ColoringExperience::TargetLostBehavior() {
    TurnOffExperience();
    if (InteractiveColoringPage* page = coloringPage.get()) page->TargetLost();
}

}  // namespace arbook
