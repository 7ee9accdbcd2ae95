#include "platform/tracker/CameraBackground.h"

#include <opencv2/imgproc.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CameraBackground, [](auto& t) { t.Field("planeDistance", &CameraBackground::planeDistance); });

namespace {
CameraBackground::FrameHook& DefaultHook() {
    static CameraBackground::FrameHook hook;
    return hook;
}
}  // namespace

void CameraBackground::SetDefaultFrameHook(FrameHook hook) { DefaultHook() = std::move(hook); }

void CameraBackground::Awake() {
    if (!frameHook_) frameHook_ = DefaultHook();
    if (!backgroundPlane_) {
        SceneObject* plane = SceneObject::Create("BackgroundPlane", transform());
        backgroundPlane_ = plane;
    }
}

void CameraBackground::OnDestroy() { frameHook_ = nullptr; }

void CameraBackground::set_backgroundPlane(SceneObject* plane) { backgroundPlane_ = plane; }

void CameraBackground::UpdateBackground(const TrackingState& state) {
    const CameraFrame& frame = state.cameraFrame();
    if (frame.empty()) return;
    cv::cvtColor(frame.image, rgba_, frame.image.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
    PlacePlane(frame.intrinsics);
    texturesCreated_ = true;
    ++framesReceived_;
    if (frameHook_) frameHook_(*this, rgba_);
}

void CameraBackground::PlacePlane(const CameraIntrinsics& k) {
    SceneObject* plane = backgroundPlane_.get();
    if (!plane || !k.IsValid()) return;
    // A unit quad at distance d covers the image when scaled to its size back-projected to d;
    // the principal point offsets it from the optical axis.
    float d = planeDistance;
    Vec3 scale(float(d * k.width / k.fx), float(d * k.height / k.fy), 1.0f);
    Vec3 centre(float(d * ((k.width - 1) * 0.5 - k.cx) / k.fx), float(-d * ((k.height - 1) * 0.5 - k.cy) / k.fy), d);
    plane->transform()->set_localPosition(centre);
    plane->transform()->set_localRotation(Quat::identity);
    plane->transform()->set_localScale(scale);
}

}  // namespace arbook
