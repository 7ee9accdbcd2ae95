/*
 * Hands out a fresh copy of one image on each read, so a consumer that draws on its frame cannot
 * alter later ones. Frames count up from 0, and closing does not reset the count. Opening can be
 * made to fail, but reading does not depend on it.
 */
#pragma once
// A camera source for tests: the same image every frame, numbered.

#include <opencv2/core.hpp>

#include "platform/tracker/CameraSource.h"

namespace arbook::test {

class FixedCameraSource : public CameraSource {
public:
    explicit FixedCameraSource(cv::Mat image, bool openable = true) : image_(std::move(image)), openable_(openable) {
        // Uses the member, since the parameter has been moved from by now.
        intrinsics_ = CameraIntrinsics::FromFieldOfView(image_.cols, image_.rows, 50.0);
    }
    std::string description() const override { return "fixed"; }
    bool Open(std::string& error) override {
        if (!openable_) error = "no such device";
        return openable_;
    }
    void Close() override {}
    bool Read(CameraFrame& frame) override {
        frame.image = image_.clone();
        frame.intrinsics = intrinsics_;
        frame.index = next_++;
        return true;
    }

private:
    cv::Mat image_;
    bool openable_;
    long next_ = 0;
};

}  // namespace arbook::test
