#pragma once
// A gaze-clickable back button whose click runs what the scene wires to `OnBackButtonClick`,
// after forgetting the current page. The reticle shows only while it is looked at.

#include "gaze/IGazeInteraction.h"
#include "platform/content/AuthoredEvent.h"
#include "platform/core/Component.h"

namespace arbook {

class VRBackButton1 : public Component, public IGazeInteraction {
public:
    AuthoredEvent OnBackButtonClick;

    bool IsTriggered() const override { return isTriggered_; }
    void set_IsTriggered(bool value) override { isTriggered_ = value; }
    bool IsDisabled() const override { return isDisabled_; }
    void set_IsDisabled(bool value) override { isDisabled_ = value; }
    void Hovering() override;
    void EndHovering() override;
    void Clicked() override;

private:
    bool isTriggered_ = false;
    bool isDisabled_ = false;
};

}  // namespace arbook
