#pragma once
// A gaze-clickable back button a VR scene places itself: the click lets the screen sleep again,
// forgets the current page, and returns through StereoVRHelper.BackToMono to `sceneName`.

#include <string>

#include "gaze/IGazeInteraction.h"
#include "platform/core/Component.h"

namespace arbook {

class VRBackButton : public Component, public IGazeInteraction {
public:
    std::string sceneName;

    bool IsTriggered() const override { return isTriggered_; }
    void set_IsTriggered(bool value) override { isTriggered_ = value; }
    bool IsDisabled() const override { return isDisabled_; }
    void set_IsDisabled(bool value) override { isDisabled_ = value; }
    void Hovering() override;
    void EndHovering() override {}
    void Clicked() override;

private:
    bool isTriggered_ = false;
    bool isDisabled_ = false;
};

}  // namespace arbook
