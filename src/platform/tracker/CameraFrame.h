#pragma once
// One image from a camera source, with the intrinsics it was taken with.

#include <optional>
#include <string>

#include <opencv2/core.hpp>

#include "platform/core/Math.h"
#include "platform/tracker/CameraIntrinsics.h"

namespace arbook {

struct CameraFrame {
    cv::Mat image;  // 8-bit BGR
    CameraIntrinsics intrinsics;
    long index = -1;         // position in the source
    double timestamp = 0.0;  // seconds since the source opened
    // Known only for synthetic frames: whether the truth is known, the page in view (none when
    // no page is) and its pose (engine convention).
    bool hasTruth = false;
    std::optional<std::string> truthTarget;
    std::optional<Mat4> truthPose;

    bool empty() const { return image.empty(); }
};

}  // namespace arbook
