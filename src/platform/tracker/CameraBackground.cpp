#include "platform/tracker/CameraBackground.h"

#include <cstring>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "platform/content/TypeRegistry.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Texture2D.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(CameraBackground, [](auto& t) {
    t.Field("planeDistance", &CameraBackground::planeDistance);
    // Authored so that other components (the coloring capture) can name the plane in content.
    t.Property(
        "backgroundPlane", [](const CameraBackground& b) { return Ref<SceneObject>(b.backgroundPlane()); },
        [](CameraBackground& b, const Ref<SceneObject>& plane) { b.set_backgroundPlane(plane.get()); });
});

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

void CameraBackground::OnDestroy() {
    frameHook_ = nullptr;
    if (auto* plane = backgroundPlane_.get())
        if (auto* r = plane->GetComponent<MeshRenderer>(); r && r->sharedMaterial() == material_.get())
            r->set_sharedMaterial(nullptr);
    material_.reset();
    texture_.reset();
}

void CameraBackground::UploadTexture() {
    SceneObject* plane = backgroundPlane_.get();
    if (!plane || rgba_.empty()) return;
    if (!texture_ || texture_->width() != rgba_.cols || texture_->height() != rgba_.rows) {
        texture_ = std::make_shared<Texture2D>(rgba_.cols, rgba_.rows, TextureFormat::RGBA32, false);
        texture_->set_name("CameraTexture");
        // Whatever samples the image past its edges (a region that leaves the view) sees the
        // edge pixels rather than the opposite side of the picture.
        texture_->wrapMode = TextureWrapMode::Clamp;
        if (!material_) material_ = std::make_shared<Material>("Camera/Background", "CameraBackground");
        material_->SetTexture("_MainTex", texture_.get());
        auto* filter = plane->GetComponent<MeshFilter>();
        if (!filter) filter = plane->AddComponent<MeshFilter>();
        if (!filter->sharedMesh) filter->set_mesh(Primitives::SharedMesh(PrimitiveType::Quad));
        auto* renderer = plane->GetComponent<MeshRenderer>();
        if (!renderer) renderer = plane->AddComponent<MeshRenderer>();
        renderer->set_sharedMaterial(material_.get());
    }
    // Textures hold their bottom row first; the camera image comes top row first.
    flipped_.resize(static_cast<size_t>(rgba_.cols) * rgba_.rows);
    for (int y = 0; y < rgba_.rows; ++y) {
        const auto* src = rgba_.ptr<uint8_t>(rgba_.rows - 1 - y);
        std::memcpy(&flipped_[static_cast<size_t>(y) * rgba_.cols], src, static_cast<size_t>(rgba_.cols) * 4);
    }
    texture_->SetPixels32(flipped_);
    texture_->Apply(false);
}

void CameraBackground::set_backgroundPlane(SceneObject* plane) { backgroundPlane_ = plane; }

void CameraBackground::UpdateBackground(const TrackingState& state) {
    const CameraFrame& frame = state.cameraFrame();
    if (frame.empty()) return;
    cv::cvtColor(frame.image, rgba_, frame.image.channels() == 1 ? cv::COLOR_GRAY2RGBA : cv::COLOR_BGR2RGBA);
    PlacePlane(frame.intrinsics);
    UploadTexture();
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
