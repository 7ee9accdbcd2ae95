#pragma once
// Makes the backends the command line names:
//   tracker: "replay" (sees nothing), "replay:FILE" (a replay script), "opencv"
//   camera:  "none", "video:FILE", "images:DIR_OR_PATTERN", "device:N" or "/dev/videoN",
//            "synthetic:PATH.json"
// On a bad name or file they return null with `error` saying which and why.

#include <memory>
#include <string>

#include "platform/tracker/CameraSource.h"
#include "platform/tracker/ImageTracker.h"

namespace arbook {

class TrackerBackends {
public:
    static std::unique_ptr<ImageTracker> MakeImageTracker(const std::string& spec, std::string& error);
    // `intrinsicsFile` (an OpenCV calibration file) replaces the source's own intrinsics when given.
    static std::unique_ptr<CameraSource> MakeCameraSource(const std::string& spec, std::string& error,
                                                          const std::string& intrinsicsFile = {});
};

}  // namespace arbook
