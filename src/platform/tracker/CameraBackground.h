#pragma once
// Draws the camera image behind the scene. Each frame the tracker driver hands it the tracking
// state; it keeps that frame's image as RGBA pixels and lays its `backgroundPlane` (a child
// object, a unit quad scaled and placed in front of the AR camera so the image covers exactly the
// camera's view) where the renderer draws it with the image as texture. The render module attaches
// the texture upload through the frame hook.

#include <functional>
#include <memory>

#include <opencv2/core.hpp>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Texture2D.h"
#include "platform/tracker/TrackingState.h"

namespace arbook {

class SceneObject;
class Material;

class CameraBackground : public Component {
public:
    // Called with this component and the new RGBA image whenever a frame arrives.
    using FrameHook = std::function<void(CameraBackground&, const cv::Mat& rgba)>;

    // Distance of the background plane from the AR camera, in scene units; beyond any page.
    float planeDistance = 20.0f;

    void Awake() override;
    void OnDestroy() override;

    // Takes the camera image of this frame's state (a state without an image keeps the last one).
    void UpdateBackground(const TrackingState& state);

    // The last camera image, 8-bit RGBA, top row first; empty until the first frame.
    const cv::Mat& cameraImageRGBA() const { return rgba_; }
    // True once a camera image has arrived and the camera textures exist.
    bool cameraTexturesCreated() const { return texturesCreated_; }
    long framesReceived() const { return framesReceived_; }

    // The plane the camera image is drawn on (made in Awake unless authored).
    SceneObject* backgroundPlane() const { return backgroundPlane_.get(); }
    void set_backgroundPlane(SceneObject* plane);

    // The texture the image is drawn with, and the plane's material ("_MainTex" holds it).
    Texture2D* cameraTexture() const { return texture_.get(); }
    Material* backgroundMaterial() const { return material_.get(); }

    void set_frameHook(FrameHook hook) { frameHook_ = std::move(hook); }
    // A hook every camera background made afterwards starts with (the renderer's texture upload).
    static void SetDefaultFrameHook(FrameHook hook);

private:
    void PlacePlane(const CameraIntrinsics& k);
    void UploadTexture();

    Ref<SceneObject> backgroundPlane_;
    cv::Mat rgba_;
    bool texturesCreated_ = false;
    long framesReceived_ = 0;
    FrameHook frameHook_;
    std::shared_ptr<Texture2D> texture_;
    std::vector<Color32> flipped_;  // reused every frame
    std::shared_ptr<Material> material_;
};

}  // namespace arbook
