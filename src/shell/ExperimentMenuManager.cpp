/*
 * Turns a menu entry into a scene load. The two numbered entry points build a scene name from a
 * prefix and a padded number and pass it to gotoScene, which a control can also call directly with
 * a full name. That method loads the scene only when the open book's build list has it.
 */
#include "shell/ExperimentMenuManager.h"

#include "platform/content/SceneManager.h"
#include "platform/content/TypeRegistry.h"
#include "platform/media/AudioManager.h"
#include "shell/SceneLoader.h"

namespace arbook {

ARBOOK_REGISTER_COMPONENT(ExperimentMenuManager, [](auto& t) {
    t.Method("gotoARScene", &ExperimentMenuManager::gotoARScene);
    t.Method("gotoARSceneChemestry", &ExperimentMenuManager::gotoARSceneChemestry);
    t.Method("gotoScene", &ExperimentMenuManager::gotoScene);
});

namespace {

// Pads to at least two digits: 9 gives "09", 10 gives "10" and 100 keeps its three digits.
std::string Numbered(const std::string& prefix, int n) {
    return prefix + (n <= 9 ? "0" : "") + std::to_string(n);
}

}  // namespace

std::string ExperimentMenuManager::ScienceSceneName(int sceneNumber) {
    return Numbered("ScienceAR_", sceneNumber);
}
std::string ExperimentMenuManager::ChemistrySceneName(int sceneNumber) {
    return Numbered("ChemestryAR_", sceneNumber);
}

void ExperimentMenuManager::gotoARScene(int sceneNumber) { gotoScene(ScienceSceneName(sceneNumber)); }

void ExperimentMenuManager::gotoARSceneChemestry(int sceneNumber) {
    gotoScene(ChemistrySceneName(sceneNumber));
}

void ExperimentMenuManager::gotoScene(const std::string& sceneName) {
    // The sound comes before the check, so a press is heard even when the scene is not found.
    if (AudioManager::IsPresent()) AudioManager::Play("Item1A");
    if (SceneLoader::CheckInBuildList(sceneName)) SceneManager::LoadScene(sceneName, LoadSceneMode::Single);
}

}  // namespace arbook
