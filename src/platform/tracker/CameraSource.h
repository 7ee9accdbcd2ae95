#pragma once
// Where camera frames come from: a video file, an image sequence, a device camera or a
// synthetic renderer. Sources deliver frames at their native size; zoom is the device's job.

#include <string>

#include "platform/tracker/CameraFrame.h"

namespace arbook {

class CameraSource {
public:
    virtual ~CameraSource() = default;

    // For messages: "video:clip.mp4", "synthetic:path.json", ...
    virtual std::string description() const = 0;
    // Opens the source; on failure returns false with `error` naming the file or device.
    virtual bool Open(std::string& error) = 0;
    virtual void Close() = 0;
    // The next frame; false at the end of the source (or when reading fails, which is logged).
    virtual bool Read(CameraFrame& frame) = 0;

    const CameraIntrinsics& intrinsics() const { return intrinsics_; }
    // Replaces the intrinsics (from a calibration file); resized to the source's frames.
    void set_intrinsics(const CameraIntrinsics& k) {
        intrinsics_ = k;
        intrinsicsSet_ = true;
    }

    // Optical zoom, for sources with optics; the device falls back to digital zoom otherwise.
    virtual int maxOpticalZoom() const { return 0; }
    virtual bool SetOpticalZoom(int /*step*/) { return false; }

protected:
    CameraIntrinsics intrinsics_ = CameraIntrinsics::FromFieldOfView(640, 480, kDefaultVerticalFov);
    bool intrinsicsSet_ = false;

    // A phone's main camera, when nothing better is known.
    static constexpr double kDefaultVerticalFov = 48.0;
};

}  // namespace arbook
