/*
 * Decodes a video file frame by frame and stamps frames by their count and the file's rate. Open
 * has to succeed before Read delivers anything; Read returns false at the end of the file, and
 * also when decoding fails.
 */
#include "platform/tracker/camera/VideoFileSource.h"

#include <filesystem>

namespace arbook {

bool VideoFileSource::Open(std::string& error) {
    if (!std::filesystem::is_regular_file(path_)) {
        error = path_ + ": no such file";
        return false;
    }
    // FFmpeg only: other back ends take any path for a pipeline or an image pattern.
    if (!capture_.open(path_, cv::CAP_FFMPEG)) {
        error = path_ + ": cannot be read as a video";
        return false;
    }
    int w = int(capture_.get(cv::CAP_PROP_FRAME_WIDTH)), h = int(capture_.get(cv::CAP_PROP_FRAME_HEIGHT));
    double fps = capture_.get(cv::CAP_PROP_FPS);
    // If no rate is reported, fps_ keeps its earlier value, 30 at first, so Read does not divide
    // by zero.
    if (fps > 0) fps_ = fps;
    // Intrinsics set beforehand are scaled to the video's size; otherwise they are estimated from
    // the default field of view.
    if (w > 0 && h > 0)
        intrinsics_ = intrinsicsSet_ ? intrinsics_.Resized(w, h) : CameraIntrinsics::FromFieldOfView(w, h, kDefaultVerticalFov);
    next_ = 0;
    return true;
}

bool VideoFileSource::Read(CameraFrame& frame) {
    cv::Mat image;
    if (!capture_.isOpened() || !capture_.read(image) || image.empty()) return false;
    frame = CameraFrame{};
    frame.image = image;
    // Checked again on the decoded picture, whose size may differ from what the file reported.
    frame.intrinsics = intrinsics_.width == image.cols && intrinsics_.height == image.rows
                           ? intrinsics_
                           : intrinsics_.Resized(image.cols, image.rows);
    frame.index = next_;
    // At 25 frames per second, frame 50 is at 2.0 seconds.
    frame.timestamp = next_ / fps_;
    ++next_;
    return true;
}

}  // namespace arbook
