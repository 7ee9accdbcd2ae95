/*
 * Turns a two-finger gesture into a camera zoom step, working from this frame's touches and their
 * deltas, with the zoom level carried over between frames.
 */
#include "tracking/PinchZoom.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/tracker/ImageTrackerService.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(PinchZoom, [](auto& t) {
    t.Field("CameraZoomSpeed", &PinchZoom::CameraZoomSpeed);
    t.Field("CurrentCameraZoom", &PinchZoom::CurrentCameraZoom);
});

void PinchZoom::Update() {
    if (Input::touchCount() != 2) return;
    touchZero = Input::GetTouch(0);
    touchOne = Input::GetTouch(1);
    // Position minus delta gives where the finger was before this move.
    touchZeroPrevPos = touchZero.position - touchZero.deltaPosition;
    touchOnePrevPos = touchOne.position - touchOne.deltaPosition;
    prevTouchDeltaMag = glm::length(touchZeroPrevPos - touchOnePrevPos);
    touchDeltaMag = glm::length(touchZero.position - touchOne.position);
    deltaMagnitudediff = touchDeltaMag - prevTouchDeltaMag;
    CameraDevice& camera = ImageTrackerService::Get().camera();
    // Fingers going from 200 to 260 pixels apart add 60 × 0.05 = 3.
    CurrentCameraZoom = std::clamp(CurrentCameraZoom + deltaMagnitudediff * CameraZoomSpeed, 0.0f,
                                   static_cast<float>(camera.maxZoom()));
    // The camera gets whole steps while the field keeps the fraction, so two moves of 10 pixels
    // (0.5 each) add up to one step.
    camera.SetZoom(static_cast<int>(CurrentCameraZoom));
}

}  // namespace arbook
