/*
 * Prepares a play run's VR state from command-line options, book settings and the input script.
 * Apply resets the XR settings, then installs the viewer profile and any requested display mode.
 * ReadHead stores the script's head path and notes raw gyroscope frames; Start acts on both, so it
 * must come after ReadHead.
 */
#include "VrPlay.h"

#include "OptionChecks.h"

#include "platform/core/Engine.h"
#include "platform/device/GyroscopeService.h"
#include "platform/device/XRSettings.h"
#include "vr/GyroController.h"
#include "vr/StereoVRHelper.h"
#include "vr/XRHelper.h"

namespace arbook::cli {

void VrPlayOptions::AddOptions(CLI::App& app) {
    app.add_option("--display-mode", displayMode,
                   "The display mode the menus would choose: mono, headset or mixed")
        ->check(OneOf({"mono", "headset", "mixed"}, {}, "mono, headset or mixed"));
}

std::string VrPlayOptions::Apply(const nlohmann::json& bookSettings) {
    XRSettings::Reset();
    ViewerProfile profile;
    // A bad profile ends the call here, with the XR settings already reset but the display mode
    // untouched.
    if (std::string problem = ViewerProfile::FromSettings(bookSettings, profile); !problem.empty())
        return problem;
    XRSettings::set_viewerProfile(profile);
    StereoVRHelper::transitioning = false;
    GyroController::correctiveRotation = 0;
    if (!displayMode.empty()) {
        // Mixed is stereo with the mixed flag added: headset sets true and false, mixed true and
        // true, mono false and false.
        XRHelper::SetStereoMode(displayMode != "mono");
        XRHelper::SetMixedMode(displayMode == "mixed");
    }
    return {};
}

void VrPlayOptions::ReadHead(const nlohmann::json& script, const std::string& file) {
    if (script.is_object() && script.contains("head")) head = HeadPath::Read(script["head"], file, "$.head");
    // One frame with a "gyro" key is enough to keep Start from attaching the head path.
    if (script.is_object() && script.contains("frames") && script["frames"].is_array())
        for (auto& f : script["frames"])
            if (f.is_object() && f.contains("gyro")) rawGyro = true;
}

void VrPlayOptions::Start(Engine& engine) const {
    auto& gyro = engine.Service<GyroscopeService>();
    if (!rawGyro) gyro.UseHeadPath(head);
}

}  // namespace arbook::cli
