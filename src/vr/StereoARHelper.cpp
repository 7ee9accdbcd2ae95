/*
 * Chooses at Awake how the AR scene is drawn, and provides the routine that leaves it. In headset
 * mode the AR camera is redirected to a texture and the stereo rig switched on; otherwise the rig
 * is switched off. BackToMenu runs strictly in order: fade, warning, callback.
 */
#include "vr/StereoARHelper.h"

#include <memory>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/routines/RoutineRunner.h"
#include "shell/ScreenFade.h"
#include "vr/XRHelper.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(StereoARHelper, [](auto& t) {
    t.Field("arCamera", &StereoARHelper::arCamera);
    t.Field("arRenderTexture", &StereoARHelper::arRenderTexture);
    t.Field("stereoCameraRig", &StereoARHelper::stereoCameraRig);
    t.Field("vrWarning", &StereoARHelper::vrWarning);
    t.Method("BackToMenu", [](StereoARHelper& h) { StartRoutine(&h, h.BackToMenu(nullptr)); });
});

void StereoARHelper::Awake() {
    if (XRHelper::IsStereo() && !XRHelper::MixedMode) {
        if (Camera* camera = arCamera.get()) camera->targetTexture = arRenderTexture;
        if (stereoCameraRig) stereoCameraRig->SetActive(true);
    } else if (stereoCameraRig) {
        stereoCameraRig->SetActive(false);
    }
}

Routine StereoARHelper::BackToMenu(std::function<void()> callback) {
    Log::Info("Go back!");
    if (ScreenFade* fade = ScreenFade::Instance()) {
        auto faded = std::make_shared<bool>(false);
        fade->FadeOut([faded] { *faded = true; });
        // The wait polls a plain pointer; the shared flag stays alive in this routine and in the
        // fade's callback.
        co_await Until{[f = faded.get()] { return *f; }};
    }
    if (XRHelper::IsStereo() && vrWarning) {
        vrWarning->SetActive(true);
        const Seconds justASec{1};
        // Five waits of one second each, so the callback follows about five seconds after the
        // warning appears.
        for (int i = 0; i < kWarningSeconds; ++i) co_await justASec;
    }
    if (callback) callback();
}

}  // namespace arbook
