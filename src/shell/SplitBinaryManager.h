#pragma once
// Copies the tracker's data sets out of the app's package into persistent storage (as
// "Vuforia/" + name + ".dat" and ".xml"), then loads the next scene. A file that cannot be read
// or written is shown on the screen and logged, and the copy stops there: files already copied
// stay, and no file is ever left half-written under its real name.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/routines/Routine.h"

namespace arbook {

class SplitBinaryManager : public Component {
public:
    std::vector<std::string> sceneNamePool;
    std::string sceneName;
    std::vector<std::string> dataFileName;
    int sceneNameIndex = 0;
    // The failure report: a UI text or a 3D text on each.
    Ref<SceneObject> uriText;
    Ref<SceneObject> targetFilePathText;
    Ref<SceneObject> errorText;

    // The files copied, in order: "Vuforia/" + name + ".dat", then ".xml", for each name.
    std::vector<std::string> RelativePaths() const;

    void Start() override;

private:
    Routine Copy();
    void ReportFailure(const std::string& source, const std::string& target, const std::string& error);
};

}  // namespace arbook
