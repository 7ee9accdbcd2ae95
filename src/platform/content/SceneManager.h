#pragma once
// Scene management on the current engine: the book's build list, loading by name or index
// (single or additive, at once or asynchronously), the active scene, unloading, and load and
// unload notifications.
//
// A load reads and builds the whole scene before anything of it runs; bad content fails as a
// whole with one logged error and the scenes that were open stay open. A single load then
// unloads every loaded scene (OnDisable/OnDestroy) before the new scene's Awake/OnEnable. Loads
// asked for during a frame take effect in step 1 of the next frame, so the caller is never
// destroyed under its own feet; outside a frame LoadScene is immediate.

#include <functional>
#include <memory>
#include <string>

#include "platform/content/AsyncOperation.h"
#include "platform/content/Book.h"

namespace arbook {

class Scene;

enum class LoadSceneMode { Single, Additive };

struct UnloadedScene {
    std::string name;
    std::string path;
    int buildIndex = -1;
};

class SceneManager {
public:
    // Makes `book` the current engine's content: build list, asset folder, layers.
    static void OpenBook(std::shared_ptr<Book> book);
    static const Book* book();

    static int sceneCountInBuildSettings();
    // Loaded scenes, without the survive-load one.
    static int sceneCount();
    static Scene* GetSceneAt(int index);
    static Scene* GetSceneByName(const std::string& name);
    static Scene* GetSceneByBuildIndex(int buildIndex);
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene& scene);

    // False when the scene is unknown or its content is bad (the error is logged).
    static bool LoadScene(const std::string& nameOrPath, LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& nameOrPath,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex,
                                                          LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene& scene);

    // Reads and builds a scene file into a scene that is not loaded and discards it: the check
    // `arbook validate` makes. Throws ContentError when it does not build; returns the values out
    // of range that its components' checks find (CheckValues), which do not stop a load. `inspect`
    // sees the built scene before it goes.
    static std::vector<std::string> CheckScene(const std::string& path,
                                               const std::function<void(Scene&)>& inspect = nullptr);
    // Every component's value checks in a built scene, each line naming `file`, the object's path
    // and the component type.
    static std::vector<std::string> CheckValues(const Scene& scene, const std::string& file);

    // Loaded: after the scene's Awake/OnEnable, before its Start. Unloaded: after it is gone.
    static int AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn);
    static void RemoveSceneLoadedListener(int id);
    static int AddSceneUnloadedListener(std::function<void(const UnloadedScene&)> fn);
    static void RemoveSceneUnloadedListener(int id);
    static int AddActiveSceneChangedListener(std::function<void(Scene* previous, Scene& next)> fn);
    static void RemoveActiveSceneChangedListener(int id);

    // Scenes loaded since the engine started (for summaries).
    static int loadsCompleted();
};

}  // namespace arbook
