/*
 * Fits two eye cameras to a headset's visible area and keeps the lens distortion in step with the
 * XR state. Awake sets the viewports once from the screen's size in inches, and Start asks for the
 * XR device that suits the mode. LateUpdate then checks mode and device each frame and remembers
 * in distorting_ whether the pass is in use, which OnDisable relies on to release it.
 */
#include "vr/JoogleCardboardRig.h"

#include <cmath>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/XRSettings.h"
#include "platform/render/Camera.h"
#include "platform/render/LensDistortionPass.h"
#include "vr/XRHelper.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(JoogleCardboardRig, [](auto& t) {
    t.Field("leftEyeCamera", &JoogleCardboardRig::leftEyeCamera);
    t.Field("rightEyeCamera", &JoogleCardboardRig::rightEyeCamera);
});

namespace {

// Zero, negative, infinite and NaN sizes all count as unknown; NaN fails the first comparison.
bool Known(float inches) { return inches > 0 && std::isfinite(inches); }

bool HeadsetMode() { return XRHelper::IsStereo() && !XRHelper::MixedMode; }

}  // namespace

Vec2 JoogleCardboardRig::ScreenInches() {
    if (screenInches) return screenInches();
    // The two axis densities are averaged, and a density of zero gives a zero size, which Known
    // rejects.
    const float dpi = (DeviceInfo::xdpi() + DeviceInfo::ydpi()) * 0.5f;
    return dpi > 0 ? Vec2(float(Screen::width()), float(Screen::height())) / dpi : Vec2(0);
}

Rect JoogleCardboardRig::LeftEyeViewport(float width, float height) {
    if (!Known(width) || !Known(height)) return {0, 0, 0.5f, 1};
    // On a screen of 6 by 3 inches w is 5.25 / 6 * 0.5 = 0.4375 and h about 0.79, so the left eye
    // spans 0.0625 to 0.5 and the right eye 0.5 to 0.9375.
    const float w = (physicalHeadsetWidth / width) * 0.5f, h = physicalHeadsetHeight / height;
    return {0.5f - w, 0, w, h};
}

Rect JoogleCardboardRig::RightEyeViewport(float width, float height) {
    if (!Known(width) || !Known(height)) return {0.5f, 0, 0.5f, 1};
    const float w = (physicalHeadsetWidth / width) * 0.5f, h = physicalHeadsetHeight / height;
    return {0.5f, 0, w, h};
}

void JoogleCardboardRig::Awake() {
    const Vec2 inches = ScreenInches();
    if (!Known(inches.x) || !Known(inches.y))
        Log::Warning("The screen's size in inches is unknown: each eye takes half of the screen");
    if (Camera* left = leftEyeCamera.get()) left->rect = LeftEyeViewport(inches.x, inches.y);
    if (Camera* right = rightEyeCamera.get()) right->rect = RightEyeViewport(inches.x, inches.y);
}

void JoogleCardboardRig::Start() {
    // The phone goes into the headset viewer in headset mode only; mixed mode shows the stereo
    // views without the viewer's lens.
    const bool cardboard = XRSettings::IsCardboard(XRSettings::loadedDeviceName());
    // A switch is requested only when the loaded device disagrees with the mode, so a matching
    // device is not loaded again.
    if (HeadsetMode() && !cardboard)
        XRHelper::SetXRMode(XRHelper::XRMode::CARDBOARD, nullptr);
    else if (!HeadsetMode() && cardboard)
        XRHelper::SetXRMode(XRHelper::XRMode::NONE, nullptr);
}

void JoogleCardboardRig::LateUpdate() {
    const bool on =
        HeadsetMode() && XRSettings::enabled() && XRSettings::IsCardboard(XRSettings::loadedDeviceName());
    auto& pass = LensDistortionPass::Of(Engine::Get());
    if (on) {
        const ViewerProfile& p = XRSettings::viewerProfile();
        // Repeated each frame, so a changed camera or viewer profile is handed on without a
        // restart.
        pass.Use(leftEyeCamera.get(), rightEyeCamera.get(), LensDistortion{p.k1, p.k2, p.fieldOfView});
    } else if (distorting_) {
        // Reached only on the frame the conditions cease to hold, so a pass this rig is not using
        // is left alone.
        pass.Stop();
    }
    distorting_ = on;
}

void JoogleCardboardRig::OnDisable() {
    if (!distorting_) return;
    distorting_ = false;
    // The engine or the pass may already be gone when the rig is disabled, so both are looked up
    // with null checks.
    if (Engine* engine = Engine::Current())
        if (auto* pass = engine->FindService<LensDistortionPass>()) pass->Stop();
}

}  // namespace arbook
