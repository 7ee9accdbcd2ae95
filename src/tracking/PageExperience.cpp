/*
 * Shared part of the page experiences: it exposes their fields and operations to authored content,
 * ties an experience to the collection driving it, and gathers its content objects. Init stores
 * the collection's address along with its alive token, and collection() consults that token before
 * handing the address out.
 */
#include "tracking/PageExperience.h"

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "tracking/PageExperienceCollection.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PageExperience, [](auto& t) {
    t.Field("enableOnIntroComplete", &PageExperience::enableOnIntroComplete);
    t.Field("vrWarningScreen", &PageExperience::vrWarningScreen);
    t.Field("models", &PageExperience::models);
    t.Method("TurnOnExperience", &PageExperience::TurnOnExperience);
    t.Method("TurnOffExperience", &PageExperience::TurnOffExperience);
    t.Method("ResetExperience", &PageExperience::ResetExperience);
    t.Method("TargetFound", &PageExperience::TargetFound);
    t.Method("TargetLost", &PageExperience::TargetLost);
    t.Method("IntroComplete", &PageExperience::IntroComplete);
    t.Method("ReloadContentObjects", &PageExperience::ReloadContentObjects);
});

// The raw pointer is not cleared when the collection dies; the expired token is what turns the
// answer into null.
PageExperienceCollection* PageExperience::collection() const {
    return collectionAlive_.expired() ? nullptr : collection_;
}

void PageExperience::Init(PageExperienceCollection* _collection) {
    // Tests the stored pointer, not collection(), so a second Init is refused even after the first
    // collection is gone. Init(null) leaves the experience free to join later.
    if (collection_) {
        Log::Error("ERROR: This PageExperience is already part of a collection.");
        return;
    }
    collection_ = _collection;
    if (_collection) collectionAlive_ = _collection->aliveToken();
}

void PageExperience::IntroComplete() {
    if (enableOnIntroComplete) TurnOnExperienceBehavior();
}

void PageExperience::ReloadContentObjects() {
    // Emptied first so a repeated call does not list the same content twice.
    models.clear();
    Transform* self = transform();
    for (int i = 0; i < self->childCount(); ++i) {
        Transform* child = self->GetChild(i);
        for (int j = 0; j < child->childCount(); ++j) {
            Transform* grandchild = child->GetChild(j);
            if (grandchild->sceneObject()->name() == "Content") models.emplace_back(grandchild);
        }
    }
}

}  // namespace arbook
