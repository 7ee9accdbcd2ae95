#pragma once
// Touches as UI pointers: a touch presses what is under it when it begins, moves with enter and
// exit, drags, and clicks what it pressed when it ends over the same click handler.

#include "platform/ui/PointerInputModule.h"

namespace arbook {

class TouchInputModule final : public PointerInputModule {
public:
    bool forceModuleActive = false;
    // Successive presses of the same object closer than this count up the click count.
    static constexpr float MultiClickSeconds = 0.3f;

    bool ShouldActivateModule() const override;
    void Process() override;

private:
    PointerEventData& GetTouchPointerEventData(const struct Touch& touch, bool& pressed, bool& released);
    void ProcessWheel();
    void ProcessTouchPress(PointerEventData& pointer, bool pressed, bool released);
};

}  // namespace arbook
