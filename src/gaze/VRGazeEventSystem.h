#pragma once
// The gaze as a pointer on the UI: an input module of the UI event system that points at a fixed
// spot of the screen (by default its centre, where the reticle sits), raycasts the UI there and
// sends pointer-enter and pointer-exit, so UI elements highlight under the gaze. It never presses
// or clicks: choosing by gaze goes through the gaze items.

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/ui/PointerInputModule.h"

namespace arbook {

class VRGazeEventSystem : public PointerInputModule {
public:
    // Active only in stereo (headset or mixed) mode.
    bool vrModeOnly = false;
    // Shown while the gaze is over a UI element.
    Ref<SceneObject> cursor;
    float clickTime = 0.1f;  // not consulted
    // Where the gaze points, in fractions of the screen's width and height.
    Vec2 hotspot{0.5f, 0.5f};

    bool ShouldActivateModule() const override;
    bool IsPointerOverGameObject(int pointerId) const override;
    void Process() override;
    void DeactivateModule() override;

    const PointerEventData* pointerData() const { return pointerData_.get(); }

private:
    void CastRayFromGaze();
    void UpdateCurrentObject();
    void PlaceCursor();
    void HandlePendingClick();

    std::unique_ptr<PointerEventData> pointerData_;
};

}  // namespace arbook
