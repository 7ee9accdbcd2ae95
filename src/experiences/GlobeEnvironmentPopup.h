#pragma once
// Pops nature and animal figures onto a globe when the page's content asks: the nature figures
// all at once with one pop, the animals one after another, each with its own pop.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/routines/Routine.h"

namespace arbook {

class Transform;

class GlobeEnvironmentPopup : public Component {
public:
    static constexpr float ScaleSeconds = 1.0f;

    Ref<Transform> natureParent;  // its children are the nature figures
    Ref<Transform> animalParent;  // its children are the animal figures
    float animalDelayTime = 0;    // seconds before each animal

    void ShowNature();
    void ShowAnimals();
    // Grows `target` in from nothing to its scale over a second, with a slight overshoot.
    void ScaleObject(Transform* target);

private:
    Routine Animals();
};

}  // namespace arbook
