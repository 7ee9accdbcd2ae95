/*
 * Turns the command line's tracker and camera choices into objects and installs them in the
 * engine's ImageTrackerService. The makers match a choice by name or prefix, pass on what follows
 * a prefix as a path or device number, and turn exceptions into a null result with an error text.
 * Install makes and checks both before it touches the service.
 */
#include "platform/tracker/TrackerBackends.h"

#include <stdexcept>

#include "platform/tracker/ImageTrackerService.h"
#include "platform/tracker/camera/DeviceCameraSource.h"
#include "platform/tracker/camera/ImageSequenceSource.h"
#include "platform/tracker/camera/SyntheticCameraSource.h"
#include "platform/tracker/camera/VideoFileSource.h"
#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

namespace arbook {

namespace {
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

std::unique_ptr<ImageTracker> TrackerBackends::MakeImageTracker(const std::string& choice, std::string& error) {
    try {
        if (choice == "opencv") return std::make_unique<OpenCvImageTracker>();
        if (choice == "replay") return std::make_unique<ReplayImageTracker>();
        // 7 is the length of "replay:"; an exception from Load ends in the handler below.
        if (StartsWith(choice, "replay:")) return std::make_unique<ReplayImageTracker>(ReplayScript::Load(choice.substr(7)));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    error = "unknown tracker \"" + choice + "\" (expected replay, replay:FILE or opencv)";
    return nullptr;
}

std::unique_ptr<CameraSource> TrackerBackends::MakeCameraSource(const std::string& choice, std::string& error,
                                                                const std::string& intrinsicsFile) {
    std::unique_ptr<CameraSource> source;
    try {
        // Null without an error text, so a caller has to tell "none" from a failure itself, as
        // Install does.
        if (choice == "none") return nullptr;
        if (StartsWith(choice, "video:")) {
            source = std::make_unique<VideoFileSource>(choice.substr(6));
        } else if (StartsWith(choice, "images:")) {
            source = std::make_unique<ImageSequenceSource>(choice.substr(7));
        } else if (StartsWith(choice, "synthetic:")) {
            source = SyntheticCameraSource::Load(choice.substr(10));
        } else if (StartsWith(choice, "device:") || StartsWith(choice, "/dev/video")) {
            // Cuts off 7 or 10 characters: both "device:2" and "/dev/video2" leave "2".
            std::string n = choice.substr(StartsWith(choice, "device:") ? 7 : 10);
            size_t used = 0;
            int index = std::stoi(n, &used);
            // stoi stops at the first non-digit, so "2x" gives used 1 against size 2 and is
            // refused.
            if (used != n.size() || index < 0) throw std::invalid_argument(n);
            source = std::make_unique<DeviceCameraSource>(index);
        } else {
            error = "unknown camera source \"" + choice +
                    "\" (expected none, video:FILE, images:DIR, device:N, /dev/videoN or synthetic:PATH.json)";
            return nullptr;
        }
        if (!intrinsicsFile.empty()) source->set_intrinsics(CameraIntrinsics::Load(intrinsicsFile));
    } catch (const std::logic_error&) {
        // stoi's invalid_argument and out_of_range are logic errors, as is the throw above; this
        // handler must come before the one for std::exception, which would catch them too.
        error = "camera source \"" + choice + "\": expected a device number";
        return nullptr;
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    return source;
}

bool TrackerBackends::Install(Engine& engine, const std::string& trackerChoice, const std::string& cameraChoice,
                              const std::string& intrinsicsFile, std::string& error) {
    auto tracker = MakeImageTracker(trackerChoice, error);
    if (!tracker) return false;
    std::unique_ptr<CameraSource> camera;
    if (cameraChoice != "none") {
        camera = MakeCameraSource(cameraChoice, error, intrinsicsFile);
        if (!camera) return false;
        // A source that cannot open is refused now, with its reason, rather than when the book starts.
        if (!camera->Open(error)) return false;
        camera->Close();
    }
    // Each refusal above returns before this point and so leaves the installed backends in place.
    // With "none", camera is still null here.
    auto& service = engine.Service<ImageTrackerService>();
    service.Use(std::move(tracker));
    service.UseCamera(std::move(camera));
    return true;
}

}  // namespace arbook
