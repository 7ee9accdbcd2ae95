#pragma once
// Pinhole intrinsics of a camera image, in pixels, with OpenCV's distortion coefficients. The
// tracker estimates poses with them and the AR camera projects with the same numbers, so content
// lands where the printed page is.

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/core/Math.h"

namespace arbook {

struct CameraIntrinsics {
    int width = 640;
    int height = 480;
    double fx = 0;
    double fy = 0;
    double cx = 0;
    double cy = 0;
    std::vector<double> distortion;  // k1 k2 p1 p2 [k3...], empty for an ideal camera

    // A centred pinhole camera whose vertical field of view is `verticalFovDegrees`.
    static CameraIntrinsics FromFieldOfView(int width, int height, double verticalFovDegrees);
    // Reads an OpenCV calibration file (camera_matrix, distortion_coefficients, image_width,
    // image_height). Throws std::runtime_error naming the file and the field at fault.
    static CameraIntrinsics Load(const std::string& path);

    bool IsValid() const { return width > 0 && height > 0 && fx > 0 && fy > 0; }
    cv::Matx33d CameraMatrix() const;
    cv::Mat DistortionCoefficients() const;
    double VerticalFieldOfView() const;  // degrees
    // The same camera delivering images of another size (calibration at one resolution, frames
    // at another).
    CameraIntrinsics Resized(int newWidth, int newHeight) const;
    // The image after a centred digital zoom by `factor` (>= 1), cropped and scaled back.
    CameraIntrinsics Zoomed(double factor) const;
    // Projection for the engine's camera space (x right, y up, +z forward) into GL clip space
    // (depth -1..1), matching these intrinsics, principal point included.
    Mat4 ProjectionMatrix(float nearClip, float farClip) const;
};

}  // namespace arbook
