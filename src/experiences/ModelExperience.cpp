/*
 * Gathers the page's interactive items in Awake, gives each a pointer back to this page in Start,
 * and then switches them as a group. Turning on or off, a reset and a target loss walk the same
 * list, skipping entries that are gone.
 */
#include "experiences/ModelExperience.h"

#include "experiences/InteractiveModel.h"
#include "experiences/ReticleSwitch.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ModelExperience, [](auto& t) {
    t.Base(typeOf<PageExperience>);
    t.Method("TurnOffCurrentModel", &ModelExperience::TurnOffCurrentModel);
    t.Method("ManageModelParticles", &ModelExperience::ManageModelParticles);
});

void ModelExperience::Awake() {
    // Clearing first keeps a repeated Awake from listing an item twice.
    modelArray.clear();
    for (InteractiveModel* item : GetComponentsInChildren<InteractiveModel>(true))
        modelArray.emplace_back(item);
}

void ModelExperience::Start() {
    for (auto& item : modelArray)
        if (item) item->SetModelControl(this);
}

void ModelExperience::TurnOnExperienceBehavior() {
    ReticleSwitch::Toggle(true);
    for (auto& item : modelArray)
        if (item) item->sceneObject()->SetActive(true);
}

void ModelExperience::TurnOffExperienceBehavior() {
    ReticleSwitch::Toggle(false);
    // Playing models are stopped before their objects are made inactive below.
    TurnOffCurrentModel();
    for (auto& item : modelArray)
        if (item) item->sceneObject()->SetActive(false);
}

void ModelExperience::ResetExperienceBehavior() { TurnOffCurrentModel(); }

// Each item handles the loss itself; its object is not deactivated here.
void ModelExperience::TargetLostBehavior() {
    ReticleSwitch::Toggle(false);
    for (auto& item : modelArray)
        if (item) item->TargetLost();
}

void ModelExperience::TurnOffCurrentModel() {
    // Stops every item that reports playing, not just the first found.
    for (auto& item : modelArray)
        if (item && item->modelPlaying()) item->TurnOffModel();
}

void ModelExperience::ManageModelParticles(bool particleState) {
    for (auto& item : modelArray)
        if (item && item->outline()) item->outline()->SetActive(particleState);
}

}  // namespace arbook
