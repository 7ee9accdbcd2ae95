#pragma once
// A behaviour attached to a scene object. The engine calls its hooks with the semantics of the
// original engine: Awake when its object is first active in the hierarchy, then OnEnable if
// enabled; Start once before its first Update; OnDisable when it or its object stops being
// active and enabled; OnDestroy only if Awake ran.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace arbook {

class SceneObject;
class Transform;
class Engine;

// Per-component state owned by another module (the routine runner, for example), told when the
// component stops being active and enabled and when it is destroyed.
class ComponentExtension {
public:
    virtual ~ComponentExtension() = default;
    virtual void OnComponentDisabled() {}
    virtual void OnComponentDestroyed() {}
};

class Component : public Object {
public:
    Component();
    ~Component() override;

    SceneObject* sceneObject() const { return sceneObject_; }
    Transform* transform() const;
    const std::string& tag() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    // Enabled, on an object active in the hierarchy, and through Awake.
    bool isActiveAndEnabled() const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    // The engine calls these; components override the ones they need.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // The registered type name (set by the reflection registry or AddComponent); for messages.
    const std::string& typeName() const { return typeName_; }
    void set_typeName(std::string n) { typeName_ = std::move(n); }

    // Extension slots for other modules, created on demand, kept until the component dies.
    template <class T> T& Extension();
    template <class T> T* FindExtension() const;

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class SceneObject;
    friend class Engine;

    // Internal lifecycle steps; each runs its hook inside the engine's exception guard.
    void RunAwake();
    void RunEnable();
    void RunDisable();
    void RunStart();
    void RunDestroy();

    SceneObject* sceneObject_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not since
    bool destroyed_ = false;
    int updateSlot_ = -1;        // index in the engine's update list while enabled
    std::vector<std::unique_ptr<ComponentExtension>> extensions_;
};

template <class T>
T& Component::Extension() {
    if (auto* e = FindExtension<T>()) return *e;
    auto ext = std::make_unique<T>(*this);
    T* raw = ext.get();
    extensions_.push_back(std::move(ext));
    return *raw;
}

template <class T>
T* Component::FindExtension() const {
    for (auto& e : extensions_)
        if (auto* t = dynamic_cast<T*>(e.get())) return t;
    return nullptr;
}

}  // namespace arbook
