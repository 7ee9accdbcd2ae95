#pragma once
// The AR camera: the component that starts and stops the device camera, and whose projection
// uses the device camera's intrinsics so content drawn over the camera image lines up with it.
// Tracker drivers derive from it. The AR camera sits at the origin of the tracker's frame:
// tracked poses are relative to it.

#include "platform/core/Component.h"
#include "platform/tracker/CameraDevice.h"
#include "platform/tracker/ImageTracker.h"

namespace arbook {

class ARCamera : public Component {
public:
    // Starts the device camera; false (logged) when its source cannot be opened.
    bool StartCamera();
    void StopCamera();
    bool isCameraRunning() const;

    // The engine's tracker and device camera (through the tracker service).
    ImageTracker& tracker() const;
    CameraDevice& cameraDevice() const;

    CameraIntrinsics intrinsics() const;
    Mat4 ProjectionMatrix(float nearClip, float farClip) const;
};

}  // namespace arbook
