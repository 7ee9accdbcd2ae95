#pragma once
// The two-eye camera rig of headset mode. When created it sizes the eyes' viewports to the
// headset's visible area on this phone's screen (from the screen's size in inches): the two views
// meet at the screen's centre line, each half the headset's width, on the bottom edge. In
// headset mode it loads the "Cardboard" XR device, and while that device is loaded with XR
// rendering on, the eyes are drawn through the lens of the book's viewer profile.

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Rect.h"

namespace arbook {

class Camera;

class JoogleCardboardRig : public Component {
public:
    // The headset's visible area, in inches.
    static constexpr float physicalHeadsetWidth = 5.25f;
    static constexpr float physicalHeadsetHeight = 2.375f;

    Ref<Camera> leftEyeCamera;
    Ref<Camera> rightEyeCamera;

    // The screen's width and height in inches; the device density module points this at itself.
    // Unset, the display metrics' density is used.
    static inline std::function<Vec2()> screenInches;

    // The eyes' viewports for a screen of `width` × `height` inches (normalised, origin
    // bottom-left). An unknown size (0) gives each eye half the screen.
    static Rect LeftEyeViewport(float width, float height);
    static Rect RightEyeViewport(float width, float height);
    static Vec2 ScreenInches();

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

    // The eyes are drawn through the lens (headset mode with the "Cardboard" device on).
    bool distorting() const { return distorting_; }

private:
    bool distorting_ = false;
};

}  // namespace arbook
