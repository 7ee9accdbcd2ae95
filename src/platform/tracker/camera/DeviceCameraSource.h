/*
 * Declares a camera source that owns its OpenCV capture and counts the frames it hands out.
 */
#pragma once
// A camera device (/dev/videoN) through V4L2, asked for 640x480.

#include <opencv2/videoio.hpp>

#include "platform/tracker/CameraSource.h"

namespace arbook {

class DeviceCameraSource final : public CameraSource {
public:
    explicit DeviceCameraSource(int index) : index_(index) {}
    // WebCamTexture compares this with a node path to detect a shared device, so the format must
    // stay the same.
    std::string description() const override { return "/dev/video" + std::to_string(index_); }
    bool Open(std::string& error) override;
    void Close() override { capture_.release(); }
    bool Read(CameraFrame& frame) override;

private:
    int index_;
    cv::VideoCapture capture_;
    long next_ = 0;
};

}  // namespace arbook
