#pragma once
// The experiment menu: each entry loads a numbered science or chemistry scene.

#include <string>

#include "platform/core/Component.h"

namespace arbook {

class ExperimentMenuManager : public Component {
public:
    // "ScienceAR_03" for 3, "ScienceAR_12" for 12.
    static std::string ScienceSceneName(int sceneNumber);
    static std::string ChemistrySceneName(int sceneNumber);

    void gotoARScene(int sceneNumber);
    void gotoARSceneChemestry(int sceneNumber);
    void gotoScene(const std::string& sceneName);
};

}  // namespace arbook
