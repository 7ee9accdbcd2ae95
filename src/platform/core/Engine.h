#pragma once
// The engine loop. One frame of Step(dt):
//   1. finish scene loads that are due; Start for components that have not started
//   2. FixedUpdate and physics-step hooks, 0..n times at the fixed step
//   3. input and device refresh
//   4. Update
//   5. routines waiting for the next frame, seconds or a condition
//   6. tweens, timelines, animations, audio and video clocks
//   7. LateUpdate
//   8. rendering
//   9. routines waiting for the end of the frame
//  10. deferred destroys; main-thread completions of asynchronous work
// Modules that live above the core plug into their phase through AddPhaseHook.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace arbook {

class Component;
class SceneObject;

enum class FramePhase {
    BeginFrame,   // step 1, before Start: scene loads that are due
    FixedStep,    // step 2, after each FixedUpdate pass: physics-step hooks
    Input,        // step 3
    Routines,     // step 5
    Advance,      // step 6
    Render,       // step 8
    EndOfFrame,   // step 9
    Completions,  // step 10, after deferred destroys
};

// Per-engine state of a module, created on first use and destroyed with the engine (after its
// scenes, so OnDestroy hooks may still reach it).
class EngineService {
public:
    virtual ~EngineService() = default;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the most recently made one still alive), or null.
    static Engine* Current();
    static Engine& Get();  // aborts with a message when there is none

    void Step(double dt);

    // Scenes. The active scene receives objects made without a parent.
    Scene& CreateScene(const std::string& name, const std::string& path = {}, int buildIndex = -1,
                       bool loaded = true);
    // Makes a scene that was built while not loaded live: Awake/OnEnable for its active objects.
    void ActivateScene(Scene& scene);
    void UnloadScene(Scene& scene);
    Scene* activeScene() const;
    void SetActiveScene(Scene& scene);
    Scene& dontDestroyOnLoadScene();
    // Loaded scenes in load order, without the survive-load scene.
    std::vector<Scene*> scenes() const;
    Scene* FindScene(const std::string& name) const;

    void DontDestroyOnLoad(SceneObject& root);
    void Destroy(Object* object);           // at the end of the frame
    void DestroyImmediate(Object* object);  // now

    // Every live component of type T in scene order, across loaded scenes then the survive-load
    // scene; inactive objects only when asked.
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    template <class T> T* FindObjectOfType(bool includeInactive = false) const;
    SceneObject* Find(const std::string& nameOrPath) const;  // active objects only
    std::vector<SceneObject*> FindGameObjectsWithTag(const std::string& tag) const;
    SceneObject* FindWithTag(const std::string& tag) const;

    // Phase hooks run in `order`, then in the order they were added. Returns an id.
    int AddPhaseHook(FramePhase phase, std::function<void()> fn, int order = 0);
    void RemovePhaseHook(int id);

    template <class T> T& Service();
    template <class T> T* FindService() const;

    // Thread-safe: queues `fn` to run on the main thread in step 10 of the next frame.
    static void PostToMainThread(std::function<void()> fn);

    // App focus and pause notifications to every component (scene order).
    void SetApplicationFocus(bool focused);
    void SetApplicationPause(bool paused);

    // Runs `fn` catching anything it throws; an escape is logged as an error naming `what`.
    static bool Guard(const char* what, const Component* c, const std::function<void()>& fn);

    // Internal, used by scene objects and components.
    void RegisterEnabled(Component* c);
    void UnregisterEnabled(Component* c);
    void QueueStart(Component* c);
    bool inFrame() const { return inFrame_; }

    // How many components the Update, LateUpdate and FixedUpdate passes visit right now
    // (started, enabled components whose type overrides the hook).
    struct PassSizes {
        size_t update = 0, lateUpdate = 0, fixedUpdate = 0;
        bool operator==(const PassSizes&) const = default;
    };
    PassSizes passSizes() const;

private:
    struct Hook {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> fn;
    };
    void RunPhase(FramePhase phase);
    void RunStarts();
    template <class F> void ForEachEnabled(int list, F&& f);
    void FlushDestroys();
    void EndTree(SceneObject& root);  // disable and destroy hooks of a whole tree, no freeing
    void DeliverCompletions();
    void ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive) const;
    void AppendSceneOrder(std::vector<Component*>& out, bool includeInactive) const;

    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> dontDestroy_;
    Scene* active_ = nullptr;
    std::vector<Hook> hooks_;
    std::vector<int> phaseScratch_[static_cast<int>(FramePhase::Completions) + 1];
    int nextHookId_ = 1;
    std::vector<std::type_index> serviceOrder_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    // Started, enabled components by the hook they override (Update, LateUpdate, FixedUpdate);
    // leaving one leaves a null slot, compacted before the next pass.
    struct HookList {
        std::vector<Component*> items;
        bool dirty = false;
    };
    HookList hookLists_[3];
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Object>> pendingDestroy_;
    bool inFrame_ = false;
    double fixedAccumulator_ = 0.0;
    Engine* previous_ = nullptr;
};

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<Component*> all;
    AppendSceneOrder(all, includeInactive);
    std::vector<T*> out;
    for (auto* c : all)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
}

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
}

template <class T>
T& Engine::Service() {
    auto key = std::type_index(typeid(T));
    auto it = services_.find(key);
    if (it != services_.end()) return static_cast<T&>(*it->second);
    auto svc = std::make_unique<T>(*this);
    T& ref = *svc;
    services_.emplace(key, std::move(svc));
    serviceOrder_.push_back(key);
    return ref;
}

template <class T>
T* Engine::FindService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
}

// Shorthands for the current engine, as components write them.
void Destroy(Object* object);
void DestroyImmediate(Object* object);
void DontDestroyOnLoad(SceneObject* object);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectsOfType<T>(includeInactive);
}
template <class T> T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().FindObjectOfType<T>(includeInactive);
}

}  // namespace arbook
