#pragma once
// The device camera as the app sees it: started and stopped by the AR camera, refreshed once per
// frame in the engine's input phase, with an integer zoom for the pinch control. Without a source
// it runs but delivers no frames.

#include <memory>

#include "platform/tracker/CameraSource.h"

namespace arbook {

class CameraDevice {
public:
    CameraDevice() = default;
    explicit CameraDevice(std::unique_ptr<CameraSource> source) : source_(std::move(source)) {}

    void set_source(std::unique_ptr<CameraSource> source);
    CameraSource* source() const { return source_.get(); }

    // Opens the source on first start; false (and an error in the log) when it cannot be opened.
    bool Start();
    void Stop();
    bool isRunning() const { return running_; }

    // Reads the next frame while running. Called by the tracker service each frame.
    void Refresh();
    // The frame read by the last refresh of this engine frame; empty when none was read.
    const CameraFrame& currentFrame() const { return current_; }
    bool hasNewFrame() const { return hasNew_; }
    // Frames read since the device was made.
    long framesRead() const { return framesRead_; }

    // Zoom steps 0..maxZoom(). Digital zoom step s magnifies by 1 + s / kStepsPerUnit.
    int maxZoom() const;
    int zoom() const { return zoom_; }
    void SetZoom(int step);
    double zoomFactor() const;
    // Intrinsics of the delivered frames, zoom included.
    CameraIntrinsics intrinsics() const;

    static constexpr int kDigitalMaxZoom = 30;       // 4x, beyond which a phone image is mush
    static constexpr double kStepsPerUnit = 10.0;

private:
    std::unique_ptr<CameraSource> source_;
    bool running_ = false;
    bool opened_ = false;
    bool hasNew_ = false;
    bool optical_ = false;
    int zoom_ = 0;
    long framesRead_ = 0;
    CameraFrame current_;
};

}  // namespace arbook
