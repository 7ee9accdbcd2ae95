#pragma once
// A loaded scene: its root scene objects, in order. Scenes are made and unloaded through the
// engine (and loaded from files by the scene manager of the content module).

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace arbook {

class SceneObject;

class Scene : public Object {
public:
    Scene(std::string name, std::string path = {}, int buildIndex = -1);
    ~Scene() override;

    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    // Loaded: its objects are live and receive hooks. A scene being built is not yet loaded.
    bool isLoaded() const { return isLoaded_; }
    int rootCount() const { return static_cast<int>(roots_.size()); }
    std::vector<SceneObject*> GetRootObjects() const;
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

private:
    friend class SceneObject;
    friend class Engine;
    std::string path_;
    int buildIndex_;
    bool isLoaded_ = false;
    bool unloading_ = false;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace arbook
