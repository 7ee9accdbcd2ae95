/*
 * Sets up a scene and lists its roots as borrowed pointers.
 */
#include "platform/core/Scene.h"

#include "platform/core/SceneObject.h"

namespace arbook {

Scene::Scene(std::string name, std::string path, int buildIndex)
    : Object(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

// Defined here because destroying roots_ needs the complete SceneObject type.
Scene::~Scene() = default;

std::vector<SceneObject*> Scene::GetRootObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) out.push_back(r.get());
    return out;
}

}  // namespace arbook
