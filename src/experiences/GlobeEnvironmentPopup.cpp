/*
 * Reveals the children of two parents, each figure being activated and then grown through
 * ScaleObject, which hands over to GrowIn. ShowNature does this in one pass, while ShowAnimals
 * starts a routine that spreads the work over time. Either one logs an error and does nothing more
 * when its parent is not set.
 */
#include "experiences/GlobeEnvironmentPopup.h"

#include <vector>

#include "experiences/GrowIn.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/media/AudioManager.h"
#include "platform/routines/RoutineRunner.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(GlobeEnvironmentPopup, [](auto& t) {
    t.Field("natureParent", &GlobeEnvironmentPopup::natureParent);
    t.Field("animalParent", &GlobeEnvironmentPopup::animalParent);
    t.Field("animalDelayTime", &GlobeEnvironmentPopup::animalDelayTime);
    t.Method("ShowNature", &GlobeEnvironmentPopup::ShowNature);
    t.Method("ShowAnimals", &GlobeEnvironmentPopup::ShowAnimals);
    t.Method("ScaleObject", &GlobeEnvironmentPopup::ScaleObject);
});

namespace {
// Takes a snapshot of references, so a caller that waits between figures doesn't depend on child
// indexes staying the same. The parent must not be null.
std::vector<Ref<Transform>> ChildrenOf(Transform* parent) {
    std::vector<Ref<Transform>> out;
    for (int i = 0; i < parent->childCount(); ++i) out.emplace_back(parent->GetChild(i));
    return out;
}
}  // namespace

// A null target is ignored, which matters because content can call this by name.
void GlobeEnvironmentPopup::ScaleObject(Transform* target) {
    if (target) GrowIn::Start(target->sceneObject(), ScaleSeconds, Ease::OutBack);
}

void GlobeEnvironmentPopup::ShowNature() {
    Transform* parent = natureParent.get();
    if (!parent) {
        Log::Error("GlobeEnvironmentPopup on '" + TypeRegistry::DisplayName(*this) +
                   "': natureParent is not set; no nature figures to show");
        return;
    }
    for (auto& child : ChildrenOf(parent)) {
        child->sceneObject()->SetActive(true);
        ScaleObject(child.get());
    }
    AudioManager::Play("Pop");
}

void GlobeEnvironmentPopup::ShowAnimals() {
    // Checked before the routine starts, because ChildrenOf uses the parent without a check.
    if (!animalParent) {
        Log::Error("GlobeEnvironmentPopup on '" + TypeRegistry::DisplayName(*this) +
                   "': animalParent is not set; no animals to show");
        return;
    }
    StartRoutine(this, Animals());
}

Routine GlobeEnvironmentPopup::Animals() {
    const std::vector<Ref<Transform>> animals = ChildrenOf(animalParent.get());
    for (const Ref<Transform>& animal : animals) {
        // The wait comes before each animal, the first included: with a delay of 2 they appear at
        // about 2, 4 and 6 seconds.
        co_await Seconds{animalDelayTime};
        // The animal may have gone during the wait; its turn is then skipped, though its delay has
        // passed.
        if (!animal) continue;
        animal->sceneObject()->SetActive(true);
        ScaleObject(animal.get());
        AudioManager::Play("Pop");
    }
}

}  // namespace arbook
