/*
 * Opens a numbered V4L2 device with OpenCV and delivers its images as numbered camera frames with
 * matching intrinsics.
 */
#include "platform/tracker/camera/DeviceCameraSource.h"

#include <filesystem>

#include "platform/core/Log.h"

namespace arbook {

bool DeviceCameraSource::Open(std::string& error) {
    if (!std::filesystem::exists(description())) {
        error = description() + ": no such device";
        return false;
    }
    if (!capture_.open(index_, cv::CAP_V4L2)) {
        error = description() + ": cannot be opened";
        return false;
    }
    capture_.set(cv::CAP_PROP_FRAME_WIDTH, 640);
    capture_.set(cv::CAP_PROP_FRAME_HEIGHT, 480);
    int w = int(capture_.get(cv::CAP_PROP_FRAME_WIDTH)), h = int(capture_.get(cv::CAP_PROP_FRAME_HEIGHT));
    // The driver may settle on another size than the one asked for, so the intrinsics follow the
    // size read back. Ones already set are rescaled; otherwise they are derived from a default
    // field of view.
    if (w > 0 && h > 0)
        intrinsics_ = intrinsicsSet_ ? intrinsics_.Resized(w, h) : CameraIntrinsics::FromFieldOfView(w, h, kDefaultVerticalFov);
    return true;
}

bool DeviceCameraSource::Read(CameraFrame& frame) {
    cv::Mat image;
    if (!capture_.isOpened()) return false;
    if (!capture_.read(image) || image.empty()) {
        Log::Warning(description() + ": no frame from the device");
        return false;
    }
    frame = CameraFrame{};
    frame.image = image;
    frame.intrinsics = intrinsics_.width == image.cols ? intrinsics_ : intrinsics_.Resized(image.cols, image.rows);
    // Advances only when a frame is delivered, and isn't reset by Close or Open.
    frame.index = next_++;
    return true;
}

}  // namespace arbook
