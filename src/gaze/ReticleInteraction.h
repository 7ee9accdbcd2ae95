#pragma once
// A plain gaze target that runs a settable action when clicked, and shows the reticle only while
// it is looked at (unless told to keep it).

#include <functional>

#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"

namespace arbook {

class ReticleInteraction : public Component, public IGazeInteraction {
public:
    std::function<void()> ClickAction;
    bool hideOnEndHovering = true;

    bool IsTriggered() const override { return isTriggered_; }
    void set_IsTriggered(bool value) override { isTriggered_ = value; }
    bool IsDisabled() const override { return isDisabled_; }
    void set_IsDisabled(bool value) override { isDisabled_ = value; }

    void Start() override;
    void Hovering() override;
    void EndHovering() override;
    void Clicked() override;

    void SetClickAction(std::function<void()> _ClickAction) { ClickAction = std::move(_ClickAction); }
    void ClearClickAction() { ClickAction = nullptr; }

private:
    bool isTriggered_ = false;
    bool isDisabled_ = false;
};

}  // namespace arbook
