#pragma once
// Frames of a video file, in order, at the file's own rate (one frame per engine frame).

#include <opencv2/videoio.hpp>

#include "platform/tracker/CameraSource.h"

namespace arbook {

class VideoFileSource final : public CameraSource {
public:
    explicit VideoFileSource(std::string path) : path_(std::move(path)) {}
    std::string description() const override { return "video:" + path_; }
    bool Open(std::string& error) override;
    void Close() override { capture_.release(); }
    bool Read(CameraFrame& frame) override;

private:
    std::string path_;
    cv::VideoCapture capture_;
    long next_ = 0;
    double fps_ = 30;
};

}  // namespace arbook
