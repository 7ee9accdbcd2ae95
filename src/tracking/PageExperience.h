#pragma once
// Base of every experience shown on a tracked page. The page's ExperienceControl drives its
// experiences through their PageExperienceCollection; subclasses implement the ...Behavior
// operations, which must tolerate being called twice in a row.

#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class PageExperienceCollection;
class Transform;

class PageExperience : public Component {
public:
    bool enableOnIntroComplete = false;
    // Read by the page video on target loss; nothing in the app sets it.
    static inline bool in360Video = false;
    // The warning screen shown before entering VR (a VRWarningScreen), optional.
    Ref<Component> vrWarningScreen;
    // The experience's content: every grandchild named "Content".
    std::vector<Ref<Transform>> models;

    // The collection that drives this experience; null until Init or once it is gone.
    PageExperienceCollection* collection() const;
    // Joins `_collection`; an experience keeps the first collection it joined.
    void Init(PageExperienceCollection* _collection);

    virtual void TurnOnExperienceBehavior() = 0;
    virtual void TurnOffExperienceBehavior() = 0;
    virtual void ResetExperienceBehavior() = 0;
    virtual void TargetFoundBehavior() = 0;
    virtual void TargetLostBehavior() = 0;

    void TurnOnExperience() { TurnOnExperienceBehavior(); }
    void TurnOffExperience() { TurnOffExperienceBehavior(); }
    void ResetExperience() { ResetExperienceBehavior(); }
    void TargetFound() { TargetFoundBehavior(); }
    void TargetLost() { TargetLostBehavior(); }
    void IntroComplete();

    // Collects `models` again from the children of the children of this object.
    void ReloadContentObjects();

private:
    PageExperienceCollection* collection_ = nullptr;
    std::weak_ptr<const bool> collectionAlive_;
};

}  // namespace arbook
