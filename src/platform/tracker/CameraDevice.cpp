/*
 * Wraps a camera source with start, stop and zoom. Refresh reads one frame, applies digital zoom
 * if the source has no optical zoom, and stores the image together with matching intrinsics.
 */
#include "platform/tracker/CameraDevice.h"

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "platform/core/Log.h"

namespace arbook {

void CameraDevice::set_source(std::unique_ptr<CameraSource> source) {
    if (source_ && opened_) source_->Close();
    source_ = std::move(source);
    opened_ = false;
    running_ = false;
    hasNew_ = false;
    current_ = {};
    zoom_ = 0;
}

bool CameraDevice::Start() {
    if (running_) return true;
    if (source_ && !opened_) {
        std::string error;
        if (!source_->Open(error)) {
            Log::Error("Camera " + source_->description() + " cannot be opened: " + error);
            // Both flags stay false, so a later Start tries to open the source again.
            return false;
        }
        opened_ = true;
        optical_ = source_->maxOpticalZoom() > 0;
    }
    running_ = true;
    return true;
}

void CameraDevice::Stop() {
    // The source stays open, so the next Start does not reopen it.
    running_ = false;
    hasNew_ = false;
}

void CameraDevice::Refresh() {
    hasNew_ = false;
    if (!running_ || !source_) return;
    CameraFrame frame;
    if (!source_->Read(frame) || frame.empty()) return;
    double factor = zoomFactor();
    if (!optical_ && factor > 1.0) {
        // Digital zoom: crop the centre and scale it back to the full frame.
        int w = frame.image.cols, h = frame.image.rows;
        // At 640x480 and factor 2 this takes the middle 320x240, starting at (160, 120).
        int cw = std::max(1, int(w / factor)), ch = std::max(1, int(h / factor));
        cv::Rect crop((w - cw) / 2, (h - ch) / 2, cw, ch);
        cv::Mat zoomed;
        cv::resize(frame.image(crop), zoomed, frame.image.size(), 0, 0, cv::INTER_LINEAR);
        frame.image = zoomed;
        // The real crop ratio is used because the width was cut to an integer: factor 1.5 gives
        // 426 of 640, a zoom of about 1.502.
        frame.intrinsics = frame.intrinsics.Zoomed(double(w) / cw);
    }
    current_ = std::move(frame);
    hasNew_ = true;
    ++framesRead_;
}

int CameraDevice::maxZoom() const { return optical_ ? source_->maxOpticalZoom() : kDigitalMaxZoom; }

void CameraDevice::SetZoom(int step) {
    zoom_ = std::clamp(step, 0, maxZoom());
    if (optical_) source_->SetOpticalZoom(zoom_);
}

// Step 30 gives 1 + 30 / 10.0 = 4.
double CameraDevice::zoomFactor() const { return 1.0 + zoom_ / kStepsPerUnit; }

CameraIntrinsics CameraDevice::intrinsics() const {
    // A stored frame keeps the zoom it was read with, so a new step shows after the next frame is
    // read.
    if (hasNew_ || !current_.empty()) return current_.intrinsics;
    CameraIntrinsics k = source_ ? source_->intrinsics() : CameraIntrinsics::FromFieldOfView(640, 480, 48.0);
    return optical_ ? k : k.Zoomed(zoomFactor());
}

}  // namespace arbook
