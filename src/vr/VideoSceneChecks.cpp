// What `arbook validate` warns about in the scenes of 360 video, timed pages and video rooms:
// parts whose absence the child would only meet as a page or a scene that does nothing.

#include <string>
#include <vector>

#include "experiences/InteractiveTimeline.h"
#include "experiences/RecordProgressHook.h"
#include "platform/content/BookValidator.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "vr/Video360SceneManager.h"

namespace arbook {

namespace {

template <class T>
std::vector<T*> All(Scene& scene) {
    std::vector<T*> found;
    for (auto& root : scene.roots())
        for (T* c : root->GetComponentsInChildren<T>(true)) found.push_back(c);
    return found;
}

const bool kChecksAdded = BookValidator::AddSceneCheck(
    [](Scene& scene, const std::string& file, std::vector<std::string>& warnings) {
        for (InteractiveTimeline* item : All<InteractiveTimeline>(scene)) {
            const std::string where = file + ": InteractiveTimeline on '" + item->sceneObject()->name() + "'";
            if (!RecordProgressHook::Find(*item->sceneObject()))
                warnings.push_back(where + " has no RecordProgress on its object: its clicks are refused");
            if (!item->director) warnings.push_back(where + " has no director: its clicks are refused");
        }
        for (Video360SceneManager* manager : All<Video360SceneManager>(scene))
            if (!manager->player)
                warnings.push_back(file + ": Video360SceneManager on '" + manager->sceneObject()->name() +
                                   "' has no player: every 360 video goes straight back to the book");
    });

}  // namespace

}  // namespace arbook
