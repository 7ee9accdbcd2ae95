/*
 * Builds and rearranges the tree of scene objects, and runs component hooks as parts of it become
 * active or inactive. Each object is owned by a unique_ptr in its parent's children or its scene's
 * roots; a move takes that pointer out of one list and puts it in another. activeInHierarchy_
 * caches activeSelf_ combined with the parent's state, so a change refreshes the flags down the
 * subtree first and runs hooks afterwards.
 */
#include "platform/core/SceneObject.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"

namespace arbook {

SceneObject::SceneObject(std::string name, Scene& scene) : Object(std::move(name)), scene_(&scene) {
    auto t = std::make_unique<Transform>();
    // Borrowed pointer: components_ owns the transform, which stays at the same address when the
    // unique_ptr moves.
    transform_ = t.get();
    t->sceneObject_ = this;
    t->set_typeName("Transform");
    t->set_hooks(Component::HooksOf<Transform>());  // none: a transform never joins the frame passes
    components_.push_back(std::move(t));
}

// Without this body the members would go in reverse order of declaration, components_ before
// children_.
SceneObject::~SceneObject() {
    // Children first, so that their components never outlive this object's.
    children_.clear();
    components_.clear();
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
    if (parent) return Create(*parent->sceneObject()->scene(), std::move(name), parent);
    Engine& engine = Engine::Get();
    Scene* scene = engine.activeScene();
    if (!scene) scene = &engine.CreateScene("Untitled");
    return Create(*scene, std::move(name), nullptr);
}

SceneObject* SceneObject::Create(Scene& scene, std::string name, Transform* parent) {
    std::unique_ptr<SceneObject> obj(new SceneObject(std::move(name), scene));
    SceneObject* raw = obj.get();
    bool parentActive = true;
    if (parent) {
        SceneObject* p = parent->sceneObject();
        // The parent's scene wins over the `scene` argument, so a child starts in the same scene
        // as its parent.
        raw->scene_ = p->scene_;
        raw->parent_ = p;
        parentActive = p->activeInHierarchy_;
        p->children_.push_back(std::move(obj));
    } else {
        scene.roots_.push_back(std::move(obj));
    }
    raw->activeInHierarchy_ = raw->activeSelf_ && parentActive;
    if (raw->activeInHierarchy_ && raw->SceneIsLive()) raw->ActivateTree();
    return raw;
}

bool SceneObject::SceneIsLive() const { return scene_ && scene_->isLoaded_ && !destroying_; }

void SceneObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    bool was = activeInHierarchy_;
    RefreshActiveInHierarchy(parentActive);
    // Switching on a child under an inactive parent changes activeSelf_ but leaves
    // activeInHierarchy_ false, so no hook runs until the parent becomes active.
    if (was == activeInHierarchy_ || !SceneIsLive()) return;
    if (activeInHierarchy_)
        ActivateTree();
    else
        DeactivateTree();
}

// Updates flags only. A child with activeSelf_ false stays inactive whatever its parent's state.
void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = activeSelf_ && parentActive;
    for (auto& c : children_) c->RefreshActiveInHierarchy(activeInHierarchy_);
}

void SceneObject::ActivateTree() {
    // Hooks may add or remove children and components: walk by handle and index, re-checking.
    Ref<SceneObject> self(this);
    // self is tested before components_ is touched, because the last hook may have destroyed this
    // object.
    for (size_t i = 0; self && i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_ || !activeInHierarchy_) continue;
        // Awake runs for a disabled component too; enabled_ only decides whether Enable follows.
        c->RunAwake();
        if (self && !c->destroyed_ && c->enabled_ && activeInHierarchy_) c->RunEnable();
    }
    if (!self || !activeInHierarchy_) return;
    // A snapshot of handles, since hooks of one child may add, remove or reorder its siblings.
    std::vector<Ref<SceneObject>> kids;
    kids.reserve(children_.size());
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k && k->activeInHierarchy_ && !k->destroying_) k->ActivateTree();
}

// Checks no active flags, since the caller has already refreshed them: RunDisable also reaches
// children that were inactive on their own.
void SceneObject::DeactivateTree() {
    Ref<SceneObject> self(this);
    for (size_t i = 0; self && i < components_.size(); ++i) components_[i]->RunDisable();
    if (!self) return;
    std::vector<Ref<SceneObject>> kids;
    for (auto& ch : children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (k) k->DeactivateTree();
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Must be set before the hooks run, because a component's own GetComponent calls go through
    // sceneObject_.
    c->sceneObject_ = this;
    components_.push_back(std::move(component));
    if (activeInHierarchy_ && SceneIsLive()) {
        Ref<Component> ref(c);
        c->RunAwake();
        if (ref && c->enabled_ && activeInHierarchy_) c->RunEnable();
    }
    return c;
}

void SceneObject::Visit(const std::function<void(SceneObject&)>& fn) {
    fn(*this);
    // The size is read again on each pass, so children that fn appends are visited too.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

// Takes the owning pointer out of its list but leaves parent_ and scene_ as they were. The caller
// must store the result, or the object is destroyed; null means it was not in the list.
std::unique_ptr<SceneObject> SceneObject::Detach() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<SceneObject> self = std::move(*it);
    list.erase(it);
    return self;
}

namespace {
// The setter is a lambda written inside a member function, because this free function cannot reach
// the private scene_.
void SetSceneRecursive(SceneObject& o, Scene* scene, void (*setter)(SceneObject&, Scene*)) {
    setter(o, scene);
    for (auto& c : o.children()) SetSceneRecursive(*c, scene, setter);
}
}  // namespace

void SceneObject::Reparent(SceneObject* newParent, int index) {
    bool wasActive = activeInHierarchy_;
    bool wasLive = SceneIsLive();
    std::unique_ptr<SceneObject> self = Detach();
    if (!self) return;
    Scene* newScene = newParent ? newParent->scene_ : scene_;
    parent_ = newParent;
    auto& list = newParent ? newParent->children_ : newScene->roots_;
    // The index counts positions after the object has been taken out: moving A in [A, B, C] to
    // index 2 gives [B, C, A]. A negative or too large index appends.
    if (index < 0 || index > static_cast<int>(list.size())) index = static_cast<int>(list.size());
    list.insert(list.begin() + index, std::move(self));
    transform_->Invalidate();
    if (newScene != scene_)
        SetSceneRecursive(*this, newScene, [](SceneObject& o, Scene* s) { o.scene_ = s; });
    RefreshActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
    bool live = SceneIsLive();
    // Hooks run only when the effective state changed; a move between two active parents in loaded
    // scenes runs none.
    if (wasActive && wasLive && (!activeInHierarchy_ || !live))
        DeactivateTree();
    else if (activeInHierarchy_ && live && (!wasActive || !wasLive))
        ActivateTree();
}

void SceneObject::MoveToScene(Scene& scene) {
    if (parent_) {
        Log::Warning("MoveToScene only moves root objects: " + name());
        return;
    }
    if (&scene == scene_) return;
    bool wasLive = SceneIsLive();
    std::unique_ptr<SceneObject> self = Detach();
    scene.roots_.push_back(std::move(self));
    SetSceneRecursive(*this, &scene, [](SceneObject& o, Scene* s) { o.scene_ = s; });
    bool live = SceneIsLive();
    // A root stays a root, so its active flags and world matrix still hold; only the loaded state
    // of the scene can differ.
    if (activeInHierarchy_ && wasLive && !live) DeactivateTree();
    if (activeInHierarchy_ && !wasLive && live) ActivateTree();
}

void SceneObject::DestroyComponentNow(Component* c) {
    // transform_ and the code that reads it rely on the transform living as long as the object.
    if (c == transform_) {
        Log::Error("Cannot destroy the Transform of " + name() + "; destroy the object instead");
        return;
    }
    c->RunDestroy();
    // Looked up after RunDestroy, so that a change made to components_ meanwhile cannot leave a
    // stale iterator.
    auto it = std::find_if(components_.begin(), components_.end(), [c](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

}  // namespace arbook
