/*
 * Forwards the AR camera's calls to the device camera and tracker of the ImageTrackerService,
 * fetched on each call, so the component holds no camera state.
 */
#include "platform/tracker/ARCamera.h"

#include "platform/tracker/ImageTrackerService.h"

namespace arbook {

bool ARCamera::StartCamera() { return cameraDevice().Start(); }

void ARCamera::StopCamera() { cameraDevice().Stop(); }

bool ARCamera::isCameraRunning() const { return cameraDevice().isRunning(); }

ImageTracker& ARCamera::tracker() const { return ImageTrackerService::Get().tracker(); }

CameraDevice& ARCamera::cameraDevice() const { return ImageTrackerService::Get().camera(); }

CameraIntrinsics ARCamera::intrinsics() const { return cameraDevice().intrinsics(); }

// Intrinsics are read per call; fetch the matrix again after a zoom.
Mat4 ARCamera::ProjectionMatrix(float nearClip, float farClip) const {
    return intrinsics().ProjectionMatrix(nearClip, farClip);
}

}  // namespace arbook
