#pragma once
// The AR back button: gazing at it shows the reticle; when the fill completes the screen fades
// out and the menu scene (`sceneName`) replaces the open scenes.

#include <string>

#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "tracking/ARBackButtonAnchor.h"

namespace arbook {

class ARBackButton : public Component, public IGazeInteraction {
public:
    std::string sceneName;
    // The anchor on this object or a parent, found when created.
    Ref<ARBackButtonAnchor> arBackButtonAnchor;

    bool IsTriggered() const override { return isTriggered_; }
    void set_IsTriggered(bool value) override { isTriggered_ = value; }
    bool IsDisabled() const override { return isDisabled_; }
    void set_IsDisabled(bool value) override { isDisabled_ = value; }

    void Awake() override;
    void Hovering() override;
    // Hides the reticle, unless the page the button belongs to has played its intro and chooses
    // its items by gaze: that page keeps its reticle.
    void EndHovering() override;
    void Clicked() override;

private:
    bool isTriggered_ = false;
    bool isDisabled_ = false;
};

}  // namespace arbook
