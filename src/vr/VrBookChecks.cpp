// What `arbook validate` checks of the VR half of a book: the headset's viewer profile in the
// settings, and that every VR scene has the frame a child needs to see where to look and to get
// back to the book.

#include <string>
#include <vector>

#include "gaze/GazeReticle.h"
#include "platform/content/BookValidator.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/device/XRSettings.h"
#include "shell/ScreenFade.h"
#include "vr/StereoVRHelper.h"
#include "vr/VRManager.h"
#include "vr/VrBackButtonAnchor.h"

namespace arbook {

namespace {

template <class T>
bool Has(Scene& scene) {
    for (auto& root : scene.roots())
        if (!root->GetComponentsInChildren<T>(true).empty()) return true;
    return false;
}

const bool kChecksAdded =
    BookValidator::AddSettingsCheck([](const nlohmann::json& settings, std::vector<std::string>& problems) {
        ViewerProfile profile;
        if (std::string problem = ViewerProfile::FromSettings(settings, profile); !problem.empty())
            problems.push_back("project.json: " + problem);
    }) &&
    BookValidator::AddSceneCheck([](Scene& scene, const std::string& file,
                                    std::vector<std::string>& warnings) {
        if (!Has<StereoVRHelper>(scene) && !Has<VRManager>(scene)) return;
        if (!Has<ScreenFade>(scene))
            warnings.push_back(file +
                               ": a VR scene without a ScreenFade: it is entered and left without a fade");
        if (!Has<VrBackButtonAnchor>(scene))
            warnings.push_back(
                file +
                ": a VR scene without a VrBackButtonAnchor: the child cannot leave it by gaze, so "
                "it leaves when its timeline ends");
        if (!Has<GazeReticle>(scene))
            warnings.push_back(
                file +
                ": a VR scene without a GazeReticle: nothing in it can be chosen by gaze, so it "
                "leaves when its timeline ends");
    });

}  // namespace

}  // namespace arbook
