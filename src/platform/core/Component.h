#pragma once
// A behaviour attached to a scene object. The engine calls its hooks with the semantics of the
// original engine: Awake when its object is first active in the hierarchy, then OnEnable if
// enabled; Start once before its first Update; OnDisable when it or its object stops being
// active and enabled; OnDestroy only if Awake ran.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <type_traits>

#include "platform/core/Object.h"

namespace arbook {

class SceneObject;
class Transform;
class Engine;

// Per-component state owned by another module (the routine runner, for example), told when the
// component stops being active and enabled and when it is destroyed.
// The per-frame hooks a component type overrides. The engine calls each hook only on components
// whose type overrides it; a type known only at run time gets all of them.
enum ComponentHook : uint8_t {
    kHookUpdate = 1 << 0,
    kHookLateUpdate = 1 << 1,
    kHookFixedUpdate = 1 << 2,
    kHookAll = kHookUpdate | kHookLateUpdate | kHookFixedUpdate,
};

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

    // Which per-frame hooks `T` overrides, known at compile time.
    template <class T> static constexpr uint8_t HooksOf();
    uint8_t hooks() const { return hooks_; }
    void set_hooks(uint8_t hooks) { hooks_ = hooks; }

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
    uint8_t hooks_ = kHookAll;
    int slots_[3] = {-1, -1, -1};  // indices in the engine's hook lists while started and enabled
    std::vector<std::unique_ptr<ComponentExtension>> extensions_;
};

template <class T>
constexpr uint8_t Component::HooksOf() {
    // A type that does not declare a hook itself (nor any base between it and Component) names
    // Component's own, so the member pointer's class tells whether it is overridden.
    uint8_t m = 0;
    if (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    return m;
}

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
