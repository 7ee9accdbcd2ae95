#pragma once
// A node of a scene: name, tag, layer, active flag, a transform, components and children.
// A scene object owns its children and its components.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace arbook {

class Scene;
class Transform;

class SceneObject : public Object {
public:
    // Creates a root object in the active scene (or under `parent`, in the parent's scene).
    static SceneObject* Create(std::string name = "New Object", Transform* parent = nullptr);
    // Creates a root object in `scene` (which may be loading: hooks then wait for its activation).
    static SceneObject* Create(Scene& scene, std::string name = "New Object", Transform* parent = nullptr);

    ~SceneObject() override;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // Adds a component; if the object is active in a live scene it gets Awake and OnEnable now.
    template <class T, class... Args> T* AddComponent(Args&&... args);
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Depth-first visit of this object and its descendants, in scene order.
    void Visit(const std::function<void(SceneObject&)>& fn);

    // Internal: moves ownership between parents/scenes. Use Transform::SetParent.
    void Reparent(SceneObject* newParent, int index = -1);
    void MoveToScene(Scene& scene);

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class Transform;
    SceneObject(std::string name, Scene& scene);

    void RefreshActiveInHierarchy(bool parentActive);
    void ActivateTree();    // Awake/OnEnable for what became active
    void DeactivateTree();  // OnDisable for what became inactive
    bool SceneIsLive() const;
    std::unique_ptr<SceneObject> Detach();
    void DestroyComponentNow(Component* c);

    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroying_ = false;
};

template <class T, class... Args>
T* SceneObject::AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    c->set_hooks(Component::HooksOf<T>());
    T* raw = c.get();
    AddComponent(std::move(c));
    return raw;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
    return out;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const SceneObject&)> walk = [&](const SceneObject& o) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (auto* t : o.GetComponents<T>()) out.push_back(t);
        for (auto& child : o.children_) walk(*child);
    };
    walk(*this);
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const SceneObject* o = this; o; o = o->parent_) {
        if (!includeInactive && !o->activeInHierarchy_) continue;
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return sceneObject_->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return sceneObject_->GetComponents<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
    return sceneObject_->GetComponentInChildren<T>(inc);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
    return sceneObject_->GetComponentsInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent(bool inc) const {
    return sceneObject_->GetComponentInParent<T>(inc);
}

}  // namespace arbook
