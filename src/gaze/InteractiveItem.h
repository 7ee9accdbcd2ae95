#pragma once
// Base of every gaze-selectable page item. The reticle calls the wrappers Hovering, EndHovering
// and Clicked; subclasses implement the ...Behavior operations. A click starts a cool-down of
// two seconds during which the item reports IsDisabled.

#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"
#include "tracking/PageExperience.h"

namespace arbook {

class InteractiveItem : public Component, public IGazeInteraction {
public:
    static constexpr float kClickCoolDown = 2.0f;

    // The experience the item belongs to; each subclass sets it when created.
    Ref<PageExperience> pageExperience;
    bool isHovering = false;
    // Remaining click cool-down in seconds.
    float delayTime = kClickCoolDown;

    bool IsTriggered() const override { return isTriggered_; }
    void set_IsTriggered(bool value) override { isTriggered_ = value; }
    bool IsDisabled() const override { return isDisabled_; }
    void set_IsDisabled(bool value) override { isDisabled_ = value; }

    void Hovering() override;
    void EndHovering() override;
    void Clicked() override;

    // Each item says what it does when created.
    void Awake() override = 0;
    virtual void HoveringBehavior() = 0;
    virtual void EndHoveringBehavior() = 0;
    virtual void ClickedBehavior() = 0;
    // Page experiences pass the target's found and lost on to their items.
    virtual void TargetFound() {}
    virtual void TargetLost() {}

    // The click cool-down; a subclass that replaces this hook has none.
    void Update() override;

private:
    bool isTriggered_ = false;
    bool isDisabled_ = false;
};

}  // namespace arbook
