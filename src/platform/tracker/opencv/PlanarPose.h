#pragma once
// The pose of a flat page from its homography and the camera intrinsics (planar PnP), and the one
// place where OpenCV's camera frame (x right, y down, z forward) and object frame (the page image:
// x right, y down) become the engine's: camera x right, y up, z forward; page in its X-Z plane,
// +Y out of the printed side, +Z towards the top edge.

#include <vector>

#include <opencv2/core.hpp>

#include "platform/core/Math.h"
#include "platform/tracker/CameraIntrinsics.h"

namespace arbook {

struct PageGeometry {
    int referenceWidth = 0;   // pixels
    int referenceHeight = 0;
    float width = 0;          // scene units
    float height = 0;
    // The page point under reference pixel (u, v), in OpenCV object coordinates (z = 0).
    cv::Point3f ObjectPoint(float u, float v) const;
};

class PlanarPose {
public:
    // False when no pose in front of the camera explains the homography.
    static bool FromHomography(const cv::Matx33d& homography, const PageGeometry& page, const CameraIntrinsics& k,
                               Mat4& pose);
    static Mat4 ToEngine(const cv::Matx33d& rotation, const cv::Vec3d& translation);
    static void FromEngine(const Mat4& pose, cv::Matx33d& rotation, cv::Vec3d& translation);
    // Homography from reference pixels to image pixels of a page at `pose` (ideal pinhole).
    static cv::Matx33d HomographyOf(const Mat4& pose, const PageGeometry& page, const CameraIntrinsics& k);
};

}  // namespace arbook
