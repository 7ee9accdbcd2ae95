#pragma once
// A toggle button: a click makes it the page's "playing" button until another button is clicked,
// the experience is reset or turned off, or the page is lost.

#include "gaze/InteractiveItem.h"
#include "platform/core/Object.h"

namespace arbook {

class ButtonExperience;

class InteractiveButton : public InteractiveItem {
public:
    Ref<ButtonExperience> buttonExperience;

    bool buttonPlaying() const { return buttonPlaying_; }
    void set_buttonPlaying(bool value) { buttonPlaying_ = value; }

    void Awake() override;
    void HoveringBehavior() override;
    void EndHoveringBehavior() override;
    void ClickedBehavior() override;
    void TargetLost() override;

    void TurnOffButton();
    void SetButtonControl(ButtonExperience* _buttonControl);

private:
    bool buttonPlaying_ = false;
};

}  // namespace arbook
