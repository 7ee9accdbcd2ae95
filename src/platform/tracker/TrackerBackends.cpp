#include "platform/tracker/TrackerBackends.h"

#include <stdexcept>

#include "platform/tracker/opencv/OpenCvImageTracker.h"
#include "platform/tracker/replay/ReplayImageTracker.h"

namespace arbook {

namespace {
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

std::unique_ptr<ImageTracker> TrackerBackends::MakeImageTracker(const std::string& spec, std::string& error) {
    try {
        if (spec == "opencv") return std::make_unique<OpenCvImageTracker>();
        if (spec == "replay") return std::make_unique<ReplayImageTracker>();
        if (StartsWith(spec, "replay:")) return std::make_unique<ReplayImageTracker>(ReplayScript::Load(spec.substr(7)));
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    error = "unknown tracker \"" + spec + "\" (expected replay, replay:FILE or opencv)";
    return nullptr;
}

std::unique_ptr<CameraSource> TrackerBackends::MakeCameraSource(const std::string& spec, std::string& error,
                                                                const std::string& /*intrinsicsFile*/) {
    error = "unknown camera source \"" + spec + "\"";
    return nullptr;
}

}  // namespace arbook
