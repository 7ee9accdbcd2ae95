#pragma once
// A view of the scene. Perspective cameras take a vertical field of view; orthographic ones half
// the view height. Matrices follow the original engine: worldToCameraMatrix looks down -Z
// (right-handed camera space), projectionMatrix maps into OpenGL clip space.
//
// Viewport coordinates run 0..1 across the camera's own rectangle, origin bottom-left, with z the
// distance in front of the camera in world units; screen coordinates are pixels of the target
// (the screen, or targetTexture).

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Ray.h"
#include "platform/render/AssetRef.h"
#include "platform/render/Rect.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderTexture.h"

namespace arbook {

class Camera final : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Rect rect{0, 0, 1, 1};  // normalised, origin bottom-left, within the target
    float depth = 0;        // lower draws first
    int cullingMask = LayerMask::Everything;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{49 / 255.0f, 77 / 255.0f, 121 / 255.0f, 5 / 255.0f};
    AssetRef<RenderTexture> targetTexture;

    // The first active and enabled camera tagged "MainCamera", in scene order; null when none.
    static Camera* main();
    // Active and enabled cameras, in scene order.
    static std::vector<Camera*> allCameras();
    // The camera being rendered (inside begin-camera-rendering and the draw), else null.
    static Camera* current();

    float aspect() const;
    void set_aspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_.reset(); }

    // The rectangle in pixels of the target, clipped to it.
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    Vec2 targetSize() const;

    Mat4 projectionMatrix() const;
    void set_projectionMatrix(const Mat4& m) { projection_ = m; }
    void ResetProjectionMatrix() { projection_.reset(); }
    Mat4 worldToCameraMatrix() const;
    Mat4 cameraToWorldMatrix() const { return glm::inverse(worldToCameraMatrix()); }

    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // z: distance in front of the camera.
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Vec3 ScreenToViewportPoint(const Vec3& screen) const;
    Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
    // From the near plane through the point.
    Ray ViewportPointToRay(const Vec3& viewport) const;
    Ray ScreenPointToRay(const Vec3& screen) const;

    // Draws this camera now (begin-camera-rendering, then the draw), enabled or not.
    void Render();

    void OnEnable() override;

private:
    std::optional<float> aspect_;
    std::optional<Mat4> projection_;
};

}  // namespace arbook
