/*
 * Loads, activates and unloads scenes for the current engine and tells listeners about each step.
 * A request names a scene by name, path or build index; it is resolved against the open book or
 * the file system, built into a scene that is not loaded, then activated. Work that can't happen
 * at once goes into one first-in, first-out queue, which a hook at the start of the frame drains.
 * The book, the queue and the listeners live in one state object per engine, and the static
 * SceneManager calls below reach it through State().
 */
#include "platform/content/SceneManager.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/content/AssetDatabase.h"
#include "platform/content/AssetLoaderRegistry.h"
#include "platform/content/Layers.h"
#include "platform/content/SceneBuilder.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/core/Time.h"

namespace fs = std::filesystem;

namespace arbook {

namespace {

// A scene request after name lookup. A buildIndex of -1 marks a scene that was found as a file and
// not in the book's build list.
struct SceneRef {
    std::string name;
    std::string path;
    int buildIndex = -1;
};

// Callbacks keyed by the id handed out on registration. Ids start at 1 and are not reused, and the
// map keeps them sorted, so listeners run in the order they were added.
template <class Fn>
struct Listeners {
    std::map<int, Fn> fns;
    int nextId = 1;
    int Add(Fn fn) {
        fns.emplace(nextId, std::move(fn));
        return nextId++;
    }
    template <class... A>
    void Raise(const char* what, A&&... args) {
        // Working on a copy also means that a listener added during the event is first called at
        // the next one, and one removed during it may still get this call.
        auto snapshot = fns;  // listeners may remove themselves
        for (auto& entry : snapshot) {
            auto& fn = entry.second;  // a lambda takes no structured binding with clang 14
            // The arguments are passed on as lvalues, not forwarded, so one listener can't move
            // them away from the next.
            Engine::Guard(what, nullptr, [&] { fn(args...); });
        }
    }
};

// The current engine's scene loading state, and the frame hook that finishes due loads.
class SceneManagerState : public EngineService {
public:
    explicit SceneManagerState(Engine& engine) : engine(engine) {
        // First in step 1, so the new scene's Start runs in the frame it becomes live.
        hook = engine.AddPhaseHook(
            FramePhase::BeginFrame, [this] { RunDue(); }, -1000);
    }

    // One queued load or unload. A load from LoadScene arrives with `built` already set, while an
    // async load leaves it empty until RunDue builds it. Unloads use only `target`, `op` and
    // `queuedFrame`.
    struct Request {
        bool unload = false;
        SceneRef scene;
        LoadSceneMode mode = LoadSceneMode::Single;
        std::shared_ptr<AsyncOperation> op;  // null for LoadScene
        Ref<Scene> built;                    // read and waiting to become live
        Ref<Scene> target;                   // for unloads
        long queuedFrame = 0;
    };

    Engine& engine;
    int hook = 0;
    std::shared_ptr<Book> book;
    std::deque<Request> queue;
    Listeners<std::function<void(Scene&, LoadSceneMode)>> loaded;
    Listeners<std::function<void(const UnloadedScene&)>> unloaded;
    Listeners<std::function<void(Scene*, Scene&)>> activeChanged;
    int loads = 0;
    int activating = 0;  // inside a scene's Awake/OnEnable: loads asked for there wait for a frame

    // The book's build list wins over a file of the same name. Only when the list has no match is
    // the text tried as a path to a scene file.
    bool Resolve(const std::string& nameOrPath, SceneRef& out, std::string& error) const {
        if (book) {
            int index = book->SceneIndex(nameOrPath);
            if (index >= 0) {
                out = {book->scenes()[index].name, book->scenes()[index].path, index};
                return true;
            }
        }
        if (AssetLoaderRegistry::HasExtension(nameOrPath, ".scene.json")) {
            std::string full = engine.Service<AssetDatabase>().FullPath(nameOrPath);
            std::error_code ec;
            if (fs::is_regular_file(full, ec)) {
                std::string file = fs::path(nameOrPath).filename().string();
                // 11 is the length of ".scene.json", so "levels/intro.scene.json" gives the name
                // "intro".
                out = {file.substr(0, file.size() - 11), nameOrPath, -1};
                return true;
            }
        }
        error = std::string("Scene '") + nameOrPath +
                "' couldn't be loaded because it is not in the build list" +
                (book ? " of " + book->name() : std::string()) + " nor a scene file";
        return false;
    }

    // Valid indices run from 0 to the list size minus one; with no book open, every index fails
    // and the message reports 0 scenes.
    bool Resolve(int buildIndex, SceneRef& out, std::string& error) const {
        if (!book || buildIndex < 0 || buildIndex >= static_cast<int>(book->scenes().size())) {
            error = std::string("Scene with build index ") + std::to_string(buildIndex) +
                    " couldn't be loaded: the build list has " +
                    std::to_string(book ? book->scenes().size() : 0) + " scene(s)";
            return false;
        }
        out = {book->scenes()[buildIndex].name, book->scenes()[buildIndex].path, buildIndex};
        return true;
    }

    // The whole scene, built while not loaded; on bad content nothing of it remains.
    Scene& Build(const SceneRef& ref) {
        AssetDatabase& db = engine.Service<AssetDatabase>();
        // Reading comes before CreateScene, so a missing or malformed file throws while there is
        // no scene to take back.
        SceneDocument doc = SceneDocument::Read(db.FullPath(ref.path), ref.path);
        Scene& scene = engine.CreateScene(ref.name, ref.path, ref.buildIndex, false);
        try {
            SceneBuilder builder(db);
            builder.AddScene(std::move(doc), ref.path, scene);
            // AddScene only collects the field values; this sets them, once all objects that
            // references may point to exist.
            builder.Finish();
        } catch (...) {
            engine.UnloadScene(scene);
            throw;
        }
        return scene;
    }

    // Makes a built scene live. In Single mode the other loaded scenes go first, so their unload
    // events arrive before any hook of the new scene runs. The active scene change is announced
    // before the load itself.
    void Activate(Scene& scene, LoadSceneMode mode) {
        Scene* previousActive = engine.activeScene();
        if (mode == LoadSceneMode::Single)
            for (Scene* s : engine.scenes())
                if (s != &scene && s->isLoaded()) Unload(*s);
        // Hooks and listeners below can unload the scene, so the reference is tested again before
        // each later use.
        Ref<Scene> alive(&scene);
        ++activating;
        engine.ActivateScene(scene);
        --activating;
        if (!alive) return;  // a hook of the scene unloaded it
        if (mode == LoadSceneMode::Single) engine.SetActiveScene(scene);
        // Counted before the listeners run, so a sceneLoaded listener that reads loadsCompleted()
        // sees this load included.
        ++loads;
        // In Single mode the previous scene has just been unloaded, so listeners get null for it
        // instead of a pointer to a scene that is gone.
        if (engine.activeScene() != previousActive && engine.activeScene())
            activeChanged.Raise("activeSceneChanged",
                                mode == LoadSceneMode::Single ? nullptr : previousActive,
                                *engine.activeScene());
        if (alive) loaded.Raise("sceneLoaded", scene, mode);
    }

    void Unload(Scene& scene) {
        // Name, path and index are gathered first because listeners run after the scene has been
        // unloaded.
        UnloadedScene info{scene.name(), scene.path(), scene.buildIndex()};
        engine.UnloadScene(scene);
        unloaded.Raise("sceneUnloaded", info);
    }

    // Works through the queue from the front until it is empty, reaches a request of the current
    // frame, or meets a load that may not activate yet. Since order is kept, whatever stops the
    // front request also stops the unloads and loads behind it.
    void RunDue() {
        const long frame = Time::frameCount();
        while (!queue.empty()) {
            Request& r = queue.front();
            // A request queued in frame 12 is skipped while the count is 12 and runs once it reads
            // 13. This also ends the loop when a hook or listener queues more work during it.
            if (r.queuedFrame >= frame) break;  // asked for in this frame: finishes in a later one
            if (r.unload) {
                // The scene may have gone between the request and this frame; the operation then
                // completes with an error, so whoever waits on it is still released.
                if (Scene* s = r.target.get(); s && s->isLoaded()) {
                    Unload(*s);
                    r.op->Complete();
                } else {
                    r.op->Complete("the scene is not loaded");
                }
                queue.pop_front();
                continue;
            }
            // The result is kept in the request, so a load that is held back for many frames is
            // read and built only once.
            if (!r.built) {
                try {
                    r.built = Ref<Scene>(&Build(r.scene));
                    if (r.op) r.op->SetProgress(0.9f);
                } catch (const ContentError& e) {
                    Log::Error(e.what());
                    if (r.op) r.op->Complete(e.what());
                    // A load that fails is dropped and the loop goes on, so bad content does not
                    // block the requests behind it.
                    queue.pop_front();
                    continue;
                }
            }
            // A load held back waits at 0.9 and holds the loads queued after it, as the engine does.
            if (r.op && !r.op->allowSceneActivation()) break;
            // The request is taken out of the queue before activation, because hooks and listeners
            // run inside Activate and may add requests of their own.
            Request done = std::move(r);
            queue.pop_front();
            Activate(*done.built.get(), done.mode);
            if (done.op) done.op->Complete();
        }
    }
};

SceneManagerState& State() { return Engine::Get().Service<SceneManagerState>(); }

// Leaves out scenes that are built but still waiting in the queue, so the public lookups never
// return one before it is live.
std::vector<Scene*> LoadedScenes() {
    std::vector<Scene*> out;
    for (Scene* s : Engine::Get().scenes())
        if (s->isLoaded()) out.push_back(s);
    return out;
}

// Builds the scene right away in every case, so content errors are known to the caller at once.
// True means that the scene was built; it may go live only in a later frame.
bool LoadNow(SceneManagerState& st, const SceneRef& ref, LoadSceneMode mode) {
    Scene* built = nullptr;
    try {
        built = &st.Build(ref);
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return false;
    }
    // Inside a frame, or inside another scene's activation, the swap waits for step 1 of the next
    // frame: the caller must not be destroyed under its own feet.
    if (!st.engine.inFrame() && st.activating == 0) {
        st.Activate(*built, mode);
        return true;
    }
    SceneManagerState::Request r;
    r.scene = ref;
    r.mode = mode;
    r.built = Ref<Scene>(built);
    r.queuedFrame = Time::frameCount();
    st.queue.push_back(std::move(r));
    return true;
}

// Only records the request. The file is read in RunDue, so content errors reach the caller through
// the operation and not from this call.
std::shared_ptr<AsyncOperation> QueueLoad(SceneManagerState& st, const SceneRef& ref, LoadSceneMode mode) {
    auto op = std::make_shared<AsyncOperation>();
    SceneManagerState::Request r;
    r.scene = ref;
    r.mode = mode;
    r.op = op;
    r.queuedFrame = Time::frameCount();
    st.queue.push_back(std::move(r));
    return op;
}

// Gives back an operation that has already completed with the error, so callers of the async
// functions never have to handle null.
std::shared_ptr<AsyncOperation> Failed(const std::string& error) {
    Log::Error(error);
    auto op = std::make_shared<AsyncOperation>();
    op->Complete(error);
    return op;
}

}  // namespace

// Passing null closes the book: the build list is then empty and the layers go back to their
// defaults. Scenes that are already loaded stay as they are.
void SceneManager::OpenBook(std::shared_ptr<Book> book) {
    auto& st = State();
    st.book = std::move(book);
    // Reads st.book, since the parameter was moved from just above.
    Engine::Get().Service<AssetDatabase>().set_root(st.book ? st.book->root() : std::string());
    if (st.book)
        Layers::Set(st.book->layers());
    else
        Layers::Reset();
}

const Book* SceneManager::book() { return State().book.get(); }

int SceneManager::sceneCountInBuildSettings() {
    auto* b = book();
    return b ? static_cast<int>(b->scenes().size()) : 0;
}

int SceneManager::sceneCount() { return static_cast<int>(LoadedScenes().size()); }

// The index counts loaded scenes only, so it can shift when another scene is unloaded. It is not a
// build index.
Scene* SceneManager::GetSceneAt(int index) {
    auto scenes = LoadedScenes();
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index] : nullptr;
}

// Accepts a name or a path. If several loaded scenes match, the first in the engine's order is
// returned.
Scene* SceneManager::GetSceneByName(const std::string& name) {
    for (Scene* s : LoadedScenes())
        if (s->name() == name || s->path() == name) return s;
    return nullptr;
}

Scene* SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (Scene* s : LoadedScenes())
        if (s->buildIndex() == buildIndex) return s;
    return nullptr;
}

Scene* SceneManager::GetActiveScene() { return Engine::Get().activeScene(); }

// Refuses a scene that is not loaded. Setting the scene that is already active succeeds but raises
// no event.
bool SceneManager::SetActiveScene(Scene& scene) {
    if (!scene.isLoaded()) return false;
    Engine& e = Engine::Get();
    Scene* previous = e.activeScene();
    e.SetActiveScene(scene);
    if (previous != &scene) State().activeChanged.Raise("activeSceneChanged", previous, scene);
    return true;
}

bool SceneManager::LoadScene(const std::string& nameOrPath, LoadSceneMode mode) {
    auto& st = State();
    SceneRef ref;
    std::string error;
    if (!st.Resolve(nameOrPath, ref, error)) {
        Log::Error(error);
        return false;
    }
    return LoadNow(st, ref, mode);
}

bool SceneManager::LoadScene(int buildIndex, LoadSceneMode mode) {
    auto& st = State();
    SceneRef ref;
    std::string error;
    if (!st.Resolve(buildIndex, ref, error)) {
        Log::Error(error);
        return false;
    }
    return LoadNow(st, ref, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& nameOrPath,
                                                             LoadSceneMode mode) {
    auto& st = State();
    SceneRef ref;
    std::string error;
    if (!st.Resolve(nameOrPath, ref, error)) return Failed(error);
    return QueueLoad(st, ref, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode) {
    auto& st = State();
    SceneRef ref;
    std::string error;
    if (!st.Resolve(buildIndex, ref, error)) return Failed(error);
    return QueueLoad(st, ref, mode);
}

// The name is looked up now, among loaded scenes only, so a scene still waiting in the queue can't
// be unloaded by name.
std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    Scene* s = GetSceneByName(name);
    if (!s) return Failed(std::string("Cannot unload scene '") + name + "': it is not loaded");
    return UnloadSceneAsync(*s);
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene& scene) {
    auto& st = State();
    auto op = std::make_shared<AsyncOperation>();
    SceneManagerState::Request r;
    r.unload = true;
    // Held as a Ref so that RunDue can tell whether the scene still exists when the request's turn
    // comes.
    r.target = Ref<Scene>(&scene);
    r.op = op;
    r.queuedFrame = Time::frameCount();
    st.queue.push_back(std::move(r));
    return op;
}

// Builds the scene without activating it, so none of its hooks run, and unloads it directly
// through the engine, so no sceneUnloaded event is raised. `inspect` must not keep the scene it is
// given. A ContentError from the build passes to the caller.
std::vector<std::string> SceneManager::CheckScene(const std::string& path,
                                                  const std::function<void(Scene&)>& inspect) {
    auto& st = State();
    std::string file = fs::path(path).filename().string();
    Scene& s = st.Build({file, path, -1});
    auto problems = CheckValues(s, path);
    if (inspect) inspect(s);
    st.engine.UnloadScene(s);
    return problems;
}

// Walks each root depth first and reports parents before their children. A component on "Door"
// under the root "Room" is listed with the path 'Room/Door'.
std::vector<std::string> SceneManager::CheckValues(const Scene& scene, const std::string& file) {
    std::vector<std::string> problems;
    std::function<void(const SceneObject&, const std::string&)> walk = [&](const SceneObject& o,
                                                                           const std::string& parent) {
        const std::string path = parent.empty() ? o.name() : parent + "/" + o.name();
        for (auto& c : o.components())
            for (auto& line : TypeRegistry::Check(*c))
                problems.push_back(file + ": '" + path + "', " + c->typeName() + ": " + line);
        for (int i = 0; i < o.transform()->childCount(); ++i) walk(*o.transform()->GetChild(i)->sceneObject(), path);
    };
    for (auto& root : scene.roots()) walk(*root, "");
    return problems;
}

int SceneManager::AddSceneLoadedListener(std::function<void(Scene&, LoadSceneMode)> fn) {
    return State().loaded.Add(std::move(fn));
}
void SceneManager::RemoveSceneLoadedListener(int id) { State().loaded.fns.erase(id); }
int SceneManager::AddSceneUnloadedListener(std::function<void(const UnloadedScene&)> fn) {
    return State().unloaded.Add(std::move(fn));
}
void SceneManager::RemoveSceneUnloadedListener(int id) { State().unloaded.fns.erase(id); }
int SceneManager::AddActiveSceneChangedListener(std::function<void(Scene*, Scene&)> fn) {
    return State().activeChanged.Add(std::move(fn));
}
void SceneManager::RemoveActiveSceneChangedListener(int id) { State().activeChanged.fns.erase(id); }

// Counts scenes that went live, by either kind of load; failed loads and unloads leave it
// unchanged.
int SceneManager::loadsCompleted() { return State().loads; }

}  // namespace arbook
