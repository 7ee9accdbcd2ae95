#include "platform/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/core/Application.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"

namespace arbook {

namespace {

size_t CountComponents(const SceneObject& o) {
    size_t n = o.components().size();
    for (auto& ch : o.children()) n += CountComponents(*ch);
    return n;
}

// Room for `more` items at once, keeping the doubling growth for small additions.
template <class V>
void ReserveMore(V& v, size_t more) {
    if (v.capacity() - v.size() < more) v.reserve(std::max(v.size() + more, 2 * v.capacity()));
}

Engine* currentEngine = nullptr;

struct CompletionQueue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
};

CompletionQueue& Completions() {
    static CompletionQueue q;
    return q;
}

// Frames longer than this are clamped for fixed-step catch-up, so a stall does not run hundreds
// of physics steps in one frame.
constexpr double kMaxFixedCatchUp = 1.0 / 3.0;

void LogHookException(const char* what, const Component* c, const char* message) {
    std::string who;
    if (c) {
        who = c->typeName().empty() ? std::string("component") : c->typeName();
        if (c->sceneObject()) who += " on '" + c->sceneObject()->name() + "'";
    }
    Log::Error(std::string("Exception in ") + what + (who.empty() ? "" : " of " + who) + ": " + message);
}

}  // namespace

Engine::Engine() {
    previous_ = currentEngine;
    currentEngine = this;
    Time::Reset();
    dontDestroy_ = std::make_unique<Scene>("DontDestroyOnLoad");
    dontDestroy_->isLoaded_ = true;
}

Engine::~Engine() {
    // Scenes go first so their OnDestroy hooks can still reach the services.
    while (!scenes_.empty()) UnloadScene(*scenes_.back());
    {
        std::vector<SceneObject*> roots;
        for (auto& r : dontDestroy_->roots_) roots.push_back(r.get());
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyImmediate(*it);
    }
    dontDestroy_.reset();
    hooks_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) services_.erase(*it);
    if (currentEngine == this) currentEngine = previous_;
    Log::SetClock(-1, 0.0);
}

Engine* Engine::Current() { return currentEngine; }

Engine& Engine::Get() {
    if (!currentEngine) {
        std::fprintf(stderr, "arbook: no engine is running\n");
        std::abort();
    }
    return *currentEngine;
}

bool Engine::Guard(const char* what, const Component* c, const std::function<void()>& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        LogHookException(what, c, e.what());
    } catch (...) {
        LogHookException(what, c, "unknown exception");
    }
    return false;
}

void Engine::Step(double dt) {
    inFrame_ = true;
    Time::BeginFrame(dt);
    Log::SetClock(Time::frameCount(), Time::timeAsDouble());

    // 1. Scene loads that are due become live before anything starts, then first-frame Start.
    RunPhase(FramePhase::BeginFrame);
    RunStarts();

    // 2. Fixed steps catch up with the frame's time.
    fixedAccumulator_ += std::min(dt, kMaxFixedCatchUp);
    const double fixed = Time::fixedDeltaTime();
    while (fixed > 0 && fixedAccumulator_ + 1e-9 >= fixed) {
        fixedAccumulator_ -= fixed;
        ForEachEnabled(2, [](Component* c) { c->FixedUpdate(); });
        RunPhase(FramePhase::FixedStep);
    }

    // 3. Input and device state for this frame.
    RunPhase(FramePhase::Input);
    // 4.
    ForEachEnabled(0, [](Component* c) { c->Update(); });
    // 5. Routines see the state after Update.
    RunPhase(FramePhase::Routines);
    // 6. Tweens, timelines, animation, audio and video clocks.
    RunPhase(FramePhase::Advance);
    // 7.
    ForEachEnabled(1, [](Component* c) { c->LateUpdate(); });
    // 8.
    RunPhase(FramePhase::Render);
    // 9. End-of-frame waits see the rendered frame.
    RunPhase(FramePhase::EndOfFrame);
    // 10. Destroys requested during the frame, then asynchronous completions.
    FlushDestroys();
    DeliverCompletions();
    RunPhase(FramePhase::Completions);
    inFrame_ = false;
}

void Engine::RunPhase(FramePhase phase) {
    // Hooks may add or remove hooks: run a snapshot of ids, kept per phase so that a frame
    // allocates nothing once warm.
    std::vector<int>& ids = phaseScratch_[static_cast<int>(phase)];
    ids.clear();
    for (auto& h : hooks_)
        if (h.phase == phase) ids.push_back(h.id);
    for (int id : ids) {
        auto it = std::find_if(hooks_.begin(), hooks_.end(), [id](auto& h) { return h.id == id; });
        if (it == hooks_.end()) continue;
        auto fn = it->fn;  // the hook may remove itself while it runs
        Guard("frame hook", nullptr, fn);
    }
}

Engine::PassSizes Engine::passSizes() const {
    auto live = [this](int list) {
        const auto& items = hookLists_[list].items;
        return static_cast<size_t>(std::count_if(items.begin(), items.end(), [](Component* c) { return c; }));
    };
    return {live(0), live(1), live(2)};
}

int Engine::AddPhaseHook(FramePhase phase, std::function<void()> fn, int order) {
    int id = nextHookId_++;
    Hook h{id, phase, order, std::move(fn)};
    auto pos = std::upper_bound(hooks_.begin(), hooks_.end(), h, [](const Hook& a, const Hook& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.order < b.order;
    });
    hooks_.insert(pos, std::move(h));
    return id;
}

void Engine::RemovePhaseHook(int id) {
    std::erase_if(hooks_, [id](auto& h) { return h.id == id; });
}

void Engine::RunStarts() {
    // Components enabled by another's Start also start this frame, before any Update.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        // The hook lists take the whole batch at once rather than growing by doubling.
        size_t joining[3] = {0, 0, 0};
        for (auto& ref : batch)
            if (auto* c = ref.get())
                for (int list = 0; list < 3; ++list) joining[list] += (c->hooks_ >> list) & 1;
        for (int list = 0; list < 3; ++list) ReserveMore(hookLists_[list].items, joining[list]);
        for (auto& ref : batch)
            if (auto* c = ref.get()) c->RunStart();
    }
}

template <class F>
void Engine::ForEachEnabled(int list, F&& f) {
    HookList& hl = hookLists_[list];
    if (hl.dirty) {
        size_t w = 0;
        for (size_t r = 0; r < hl.items.size(); ++r) {
            if (!hl.items[r]) continue;
            hl.items[r]->slots_[list] = static_cast<int>(w);
            hl.items[w++] = hl.items[r];
        }
        hl.items.resize(w);
        hl.dirty = false;
    }
    // Components that start during the pass wait for the next one; those that leave it leave a
    // null slot.
    const size_t n = hl.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = hl.items[i];
        if (!c) continue;
        try {
            f(c);
        } catch (const std::exception& e) {
            LogHookException("frame update", c, e.what());
        } catch (...) {
            LogHookException("frame update", c, "unknown exception");
        }
    }
}

void Engine::RegisterEnabled(Component* c) {
    for (int list = 0; list < 3; ++list) {
        if (!(c->hooks_ & (1 << list)) || c->slots_[list] >= 0) continue;
        c->slots_[list] = static_cast<int>(hookLists_[list].items.size());
        hookLists_[list].items.push_back(c);
    }
}

void Engine::UnregisterEnabled(Component* c) {
    for (int list = 0; list < 3; ++list) {
        if (c->slots_[list] < 0) continue;
        hookLists_[list].items[c->slots_[list]] = nullptr;
        c->slots_[list] = -1;
        hookLists_[list].dirty = true;
    }
}

void Engine::QueueStart(Component* c) { pendingStart_.emplace_back(c); }

Scene& Engine::CreateScene(const std::string& name, const std::string& path, int buildIndex, bool loaded) {
    scenes_.push_back(std::make_unique<Scene>(name, path, buildIndex));
    Scene& s = *scenes_.back();
    s.isLoaded_ = loaded;
    if (!active_ && loaded) active_ = &s;
    return s;
}

void Engine::ActivateScene(Scene& scene) {
    if (scene.isLoaded_) return;
    scene.isLoaded_ = true;
    if (!active_) active_ = &scene;
    // Every component of a large scene is queued to start: one allocation for the queue, not a
    // growth by doubling (each large allocation after the build's many small frees makes the
    // allocator sweep them).
    // Entries of components destroyed before their start (a scene unloaded before any frame ran)
    // would only be skipped: they go first, so the queue and their lifetime tokens do not pile up
    // over loads made without frames in between.
    std::erase_if(pendingStart_, [](const Ref<Component>& c) { return !c; });
    size_t components = 0;
    for (auto& r : scene.roots_) components += CountComponents(*r);
    ReserveMore(pendingStart_, components);
    std::vector<Ref<SceneObject>> roots;
    roots.reserve(scene.roots_.size());
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r && r->activeInHierarchy_) r->ActivateTree();
}

void Engine::UnloadScene(Scene& scene) {
    if (&scene == dontDestroy_.get()) return;
    scene.unloading_ = true;
    // Every root's tree ends in scene order; the memory goes in one sweep afterwards, since
    // detaching roots one by one from a large scene is quadratic.
    std::vector<Ref<SceneObject>> roots;
    for (auto& r : scene.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r) EndTree(*r);
    scene.isLoaded_ = false;
    std::vector<std::unique_ptr<SceneObject>> doomed = std::move(scene.roots_);
    scene.roots_.clear();
    doomed.clear();
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& p) { return p.get() == &scene; });
    std::unique_ptr<Scene> owned;
    if (it != scenes_.end()) {
        owned = std::move(*it);
        scenes_.erase(it);
    }
    if (active_ == &scene) {
        active_ = nullptr;
        for (auto& s : scenes_)
            if (s->isLoaded_) {
                active_ = s.get();
                break;
            }
    }
}

Scene* Engine::activeScene() const { return active_; }

void Engine::SetActiveScene(Scene& scene) {
    if (&scene != dontDestroy_.get()) active_ = &scene;
}

Scene& Engine::dontDestroyOnLoadScene() { return *dontDestroy_; }

std::vector<Scene*> Engine::scenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* Engine::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    if (object.parent()) {
        Log::Warning("DontDestroyOnLoad only works for root objects: " + object.name());
        return;
    }
    object.MoveToScene(*dontDestroy_);
}

void Engine::Destroy(Object* object) {
    if (!object || !object->IsAlive() || object->lifetime()->destroyPending) return;
    object->lifetime()->destroyPending = true;
    pendingDestroy_.emplace_back(object);
}

void Engine::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* so = dynamic_cast<SceneObject*>(object)) {
        if (so->destroying_) return;
        EndTree(*so);
        std::unique_ptr<SceneObject> owned = so->Detach();
        return;  // `owned` frees the tree
    }
    if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->sceneObject()) c->sceneObject()->DestroyComponentNow(c);
        return;
    }
    object->DestroyAsset();
}

void Engine::EndTree(SceneObject& root) {
    if (root.destroying_) return;
    // Every component of the tree is disabled and told it is destroyed before any memory goes.
    std::vector<SceneObject*> tree;
    root.Visit([&](SceneObject& o) {
        o.destroying_ = true;
        tree.push_back(&o);
    });
    for (auto* o : tree)
        for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->RunDisable();
    for (auto* o : tree)
        for (size_t i = 0; i < o->components_.size(); ++i) o->components_[i]->RunDestroy();
}

void Engine::FlushDestroys() {
    // Destroys requested by OnDestroy hooks run in the same flush.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& ref : batch)
            if (auto* o = ref.get()) DestroyImmediate(o);
    }
}

void Engine::PostToMainThread(std::function<void()> fn) {
    auto& q = Completions();
    std::lock_guard lock(q.mutex);
    q.items.push_back(std::move(fn));
}

void Engine::DeliverCompletions() {
    std::vector<std::function<void()>> items;
    {
        auto& q = Completions();
        std::lock_guard lock(q.mutex);
        items.swap(q.items);
    }
    for (auto& fn : items) Guard("main-thread completion", nullptr, fn);
}

void Engine::AppendSceneOrder(std::vector<Component*>& out, bool includeInactive) const {
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        if (o.destroying_) return;
        for (auto& c : o.components_)
            if (!c->destroyed_) out.push_back(c.get());
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& s : scenes_)
        if (s->isLoaded_)
            for (auto& r : s->roots_) walk(*r);
    for (auto& r : dontDestroy_->roots_) walk(*r);
}

void Engine::ForEachComponent(const std::function<void(Component&)>& fn, bool includeInactive) const {
    std::vector<Component*> all;
    AppendSceneOrder(all, includeInactive);
    std::vector<Ref<Component>> refs(all.begin(), all.end());
    for (auto& r : refs)
        if (auto* c = r.get()) fn(*c);
}

SceneObject* Engine::Find(const std::string& nameOrPath) const {
    auto slash = nameOrPath.find('/');
    std::string first = nameOrPath.substr(0, slash);
    SceneObject* found = nullptr;
    std::function<bool(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy_) return false;
        if (o.name() == first) {
            if (slash == std::string::npos) {
                found = &o;
                return true;
            }
            if (auto* t = o.transform()->Find(nameOrPath.substr(slash + 1)); t && t->sceneObject()->activeInHierarchy()) {
                found = t->sceneObject();
                return true;
            }
        }
        if (slash != std::string::npos) return false;  // a path starts at a root
        for (auto& ch : o.children_)
            if (walk(*ch)) return true;
        return false;
    };
    for (auto& s : scenes_)
        if (s->isLoaded_)
            for (auto& r : s->roots_)
                if (walk(*r)) return found;
    for (auto& r : dontDestroy_->roots_)
        if (walk(*r)) return found;
    return nullptr;
}

std::vector<SceneObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (!o.activeInHierarchy_) return;
        if (o.tag() == tag) out.push_back(&o);
        for (auto& ch : o.children_) walk(*ch);
    };
    for (auto& s : scenes_)
        if (s->isLoaded_)
            for (auto& r : s->roots_) walk(*r);
    for (auto& r : dontDestroy_->roots_) walk(*r);
    return out;
}

SceneObject* Engine::FindWithTag(const std::string& tag) const {
    auto all = FindGameObjectsWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

void Engine::SetApplicationFocus(bool focused) {
    Application::SetFocusState(focused);
    ForEachComponent([focused](Component& c) {
        if (c.isActiveAndEnabled()) Guard("OnApplicationFocus", &c, [&] { c.OnApplicationFocus(focused); });
    }, false);
}

void Engine::SetApplicationPause(bool paused) {
    Application::SetPauseState(paused);
    ForEachComponent([paused](Component& c) {
        if (c.isActiveAndEnabled()) Guard("OnApplicationPause", &c, [&] { c.OnApplicationPause(paused); });
    }, false);
}

void Destroy(Object* object) { Engine::Get().Destroy(object); }
void DestroyImmediate(Object* object) { Engine::Get().DestroyImmediate(object); }
void DontDestroyOnLoad(SceneObject* object) {
    if (object) Engine::Get().DontDestroyOnLoad(*object);
}

}  // namespace arbook
