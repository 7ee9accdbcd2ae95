/*
 * Converts points between world, viewport and screen space, and looks up and draws cameras.
 * Matrices and sizes are worked out afresh on each call from the transform and the public fields;
 * the state kept aside is the optional aspect and projection overrides. pixelRect feeds aspect,
 * aspect feeds projectionMatrix, and that with worldToCameraMatrix drives the conversions.
 * Viewport space is the hub: the screen versions go through it, and the way back to the world goes
 * through Unproject. Drawing itself is handed to the current engine's RenderSystem.
 */
#include "platform/render/Camera.h"

#include <algorithm>

#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Screen.h"
#include "platform/core/Transform.h"
#include "platform/render/RectCodec.h"
#include "platform/render/RenderSystem.h"

namespace arbook {

ARBOOK_REGISTER_ENUM(CameraClearFlags, {{"Skybox", CameraClearFlags::Skybox},
                                        {"SolidColor", CameraClearFlags::SolidColor},
                                        {"Depth", CameraClearFlags::Depth},
                                        {"Nothing", CameraClearFlags::Nothing}});

ARBOOK_REGISTER_COMPONENT(Camera, [](auto& t) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("orthographic", &Camera::orthographic);
    t.Field("orthographicSize", &Camera::orthographicSize);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("rect", &Camera::rect);
    t.Field("depth", &Camera::depth);
    t.Field("cullingMask", &Camera::cullingMask);
    t.Field("clearFlags", &Camera::clearFlags);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("targetTexture", &Camera::targetTexture);
    t.Method("Render", &Camera::Render);
});

Camera* Camera::main() {
    // The list is already filtered, so a disabled camera with the tag is passed over. It is
    // rebuilt by a scene search on each call, so a caller in a loop should keep the result.
    for (auto* c : allCameras())
        if (c->sceneObject()->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    auto* e = Engine::Current();
    if (!e) return out;
    for (auto* c : e->FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

Camera* Camera::current() {
    auto* e = Engine::Current();
    // Either link may be missing, the engine or its render system; both cases mean that no camera
    // is being drawn.
    auto* rs = e ? e->FindService<RenderSystem>() : nullptr;
    return rs ? rs->currentCamera() : nullptr;
}

Vec2 Camera::targetSize() const {
    if (targetTexture) return Vec2(float(targetTexture->width()), float(targetTexture->height()));
    return Vec2(float(Screen::width()), float(Screen::height()));
}

Rect Camera::pixelRect() const {
    const Vec2 size = targetSize();
    // The edges are clamped, not the width, so a rectangle hanging off the target loses just the
    // part outside. With x = -0.25 and width 0.5 on a target 1000 pixels wide, the result runs
    // from 0 to 250.
    const float x0 = std::clamp(rect.xMin(), 0.0f, 1.0f), x1 = std::clamp(rect.xMax(), 0.0f, 1.0f);
    const float y0 = std::clamp(rect.yMin(), 0.0f, 1.0f), y1 = std::clamp(rect.yMax(), 0.0f, 1.0f);
    return Rect::MinMax(x0 * size.x, y0 * size.y, x1 * size.x, y1 * size.y);
}

// Adding a half before the cast rounds to the nearest pixel: 480.6 gives 481, where a bare cast
// would give 480.
int Camera::pixelWidth() const { return int(pixelRect().width + 0.5f); }
int Camera::pixelHeight() const { return int(pixelRect().height + 0.5f); }

float Camera::aspect() const {
    if (aspect_) return *aspect_;
    const Rect r = pixelRect();
    // A rectangle without height answers 1, so that the projection is not built from a division by
    // zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::projectionMatrix() const {
    // A matrix that was set replaces the whole computation: field of view, aspect and clip planes
    // stop affecting the projection until ResetProjectionMatrix.
    if (projection_) return *projection_;
    if (orthographic) {
        // Size is half the height, so size 5 at aspect 2 shows 20 by 10 world units.
        const float h = orthographicSize, w = h * aspect();
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(fieldOfView * Mathf::Deg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::worldToCameraMatrix() const {
    // Scale does not take part in a camera's view.
    const Mat4 pose = TRS(transform()->position(), transform()->rotation(), Vec3(1));
    // The inverse pose leaves points in front at positive z, while the projections expect them at
    // negative z, hence the flip after it. A point 3 units ahead ends at z = -3, which is why the
    // conversions return -view.z as the distance.
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
    const Vec4 clip = projectionMatrix() * view;
    // A point in the camera's plane has no projection; the original engine answers with the origin.
    if (clip.w == 0) return Vec3(0.5f, 0.5f, -view.z);
    // The divide gives -1..1, which the next line moves to 0..1. Behind a perspective camera w is
    // negative, so x and y come out mirrored; callers must check for a negative z before using
    // them.
    const Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, -view.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
    const Rect r = pixelRect();
    // The rectangle's corner is added, so the result counts from the target's origin. With a
    // rectangle starting at x = 100 and 200 wide, viewport 0.5 lands on pixel 200.
    return Vec3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
    const Rect r = pixelRect();
    // An empty rectangle gives 0 on that axis instead of dividing by zero.
    return Vec3(r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

namespace {
struct NearFar {
    Vec3 nearPoint, farPoint;
};
}  // namespace

static NearFar Unproject(const Camera& cam, const Vec3& viewport) {
    const Mat4 inv = glm::inverse(cam.projectionMatrix() * cam.worldToCameraMatrix());
    const float x = viewport.x * 2 - 1, y = viewport.y * 2 - 1;
    // In OpenGL clip space z is -1 on the near plane and 1 on the far one. The inverse yields
    // homogeneous points, so both must be divided by their w. The viewport's own z is not read
    // here.
    const Vec4 n = inv * Vec4(x, y, -1, 1), f = inv * Vec4(x, y, 1, 1);
    return {Vec3(n) / n.w, Vec3(f) / f.w};
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    // Depth along the view axis is linear along the near-to-far segment.
    const NearFar nf = Unproject(*this, viewport);
    // A depth equal to nearClipPlane gives 0 and one equal to farClipPlane gives 1; depths beyond
    // them extend the line, as nothing is clamped. With a projection set by hand, both fields must
    // match its planes.
    const float t = (viewport.z - nearClipPlane) / (farClipPlane - nearClipPlane);
    return nf.nearPoint + (nf.farPoint - nf.nearPoint) * t;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const Vec3& viewport) const {
    const NearFar nf = Unproject(*this, viewport);
    return Ray(nf.nearPoint, nf.farPoint - nf.nearPoint);
}

Ray Camera::ScreenPointToRay(const Vec3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

void Camera::Render() {
    if (auto* e = Engine::Current()) e->Service<RenderSystem>().RenderCamera(*this);
}

void Camera::OnEnable() {
    if (auto* e = Engine::Current()) e->Service<RenderSystem>();  // rendering starts with the first camera
}

}  // namespace arbook
