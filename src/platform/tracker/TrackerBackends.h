#pragma once
// Makes the backends the command line names:
//   tracker: "replay" (sees nothing), "replay:FILE" (a replay script), "opencv"
//   camera:  "none", "video:FILE", "images:DIR_OR_PATTERN", "device:N" or "/dev/videoN",
//            "synthetic:PATH.json"
// On a bad name or file they return null with `error` saying which and why ("none" gives null
// with no error).

#include <memory>
#include <string>

#include "platform/tracker/CameraSource.h"
#include "platform/tracker/ImageTracker.h"

namespace arbook {

class Engine;

class TrackerBackends {
public:
    static std::unique_ptr<ImageTracker> MakeImageTracker(const std::string& choice, std::string& error);
    // `intrinsicsFile` (an OpenCV calibration file) replaces the source's own intrinsics when given.
    static std::unique_ptr<CameraSource> MakeCameraSource(const std::string& choice, std::string& error,
                                                          const std::string& intrinsicsFile = {});
    // Both, installed in the engine's tracker service (what `arbook play --tracker T --camera C`
    // does before loading the book). The camera source is opened once to check it. On failure
    // nothing is changed.
    static bool Install(Engine& engine, const std::string& trackerChoice, const std::string& cameraChoice,
                        const std::string& intrinsicsFile, std::string& error);
};

}  // namespace arbook
