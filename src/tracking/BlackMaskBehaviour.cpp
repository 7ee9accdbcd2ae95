/*
 * Puts a quad in front of the main camera each frame and hands the fade factor to its material.
 * Start sets the factor to 0, so a value authored or set before Start is lost.
 */
#include "tracking/BlackMaskBehaviour.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(BlackMaskBehaviour, [](auto& t) {
    t.Field("mFadeFactor", &BlackMaskBehaviour::mFadeFactor);
    t.Method("SetFadeFactor", &BlackMaskBehaviour::SetFadeFactor);
});

void BlackMaskBehaviour::Start() {
    cam = Camera::main();
    mFadeFactor = 0;
}

void BlackMaskBehaviour::Update() {
    Camera* camera = cam.get();
    if (!camera) {
        Log::Error("Vuforia Left eye (Primary) camera not set; please verify your camera rig setup.");
        return;
    }
    const float n = camera->nearClipPlane;
    const Mat4 p = camera->projectionMatrix();
    transform()->set_localPosition(Vec3(0, 0, 1) * 1.05f * n);
    // For a symmetric perspective projection the view at 1.05n is 2.1n / p[0][0] wide, so the
    // scale is over seven times that. With n = 0.1 and p[0][0] = 2 it is 0.8 against a visible
    // 0.105.
    transform()->set_localScale(Vec3(16 * n / p[0][0], 16 * n / p[1][1], 1));
    if (auto* renderer = GetComponent<Renderer>()) {
        if (Material* m = renderer->material()) m->SetFloat("_Alpha", mFadeFactor);
        renderer->set_enabled(mFadeFactor > kHiddenBelow && mFadeFactor < kHiddenAbove);
    }
}

void BlackMaskBehaviour::SetFadeFactor(float tf) { mFadeFactor = std::clamp(tf, 0.0f, 1.0f); }

}  // namespace arbook
