/*
 * Makes live copies of templates and of existing objects through one shared path. The overloads
 * reduce to FromTemplate or FromObject, which supply a build step, and BuildAndPlace runs it in a
 * staging scene, sets the pose and moves the root to its destination. A content error while
 * building unloads the staging scene, so no half-built copy reaches a live one.
 */
#include "platform/content/Instantiate.h"

#include <functional>

#include "platform/content/AssetDatabase.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

namespace {

// In world space; BuildAndPlace converts it when there is a parent.
struct Pose {
    Vec3 position;
    Quaternion rotation;
};

// Builds into a scene that is not loaded, then moves the finished root into place so that its
// hooks run only once it is whole.
SceneObject* BuildAndPlace(const std::function<SceneObject*(SceneBuilder&, Scene&)>& build, Transform* parent,
                           const Pose* pose) {
    Engine& engine = Engine::Get();
    AssetDatabase& db = engine.Service<AssetDatabase>();
    Scene& staging = engine.CreateScene("<instantiate>", {}, -1, false);
    SceneObject* root = nullptr;
    try {
        // The builder's scope ends inside the try, so it is gone before the staging scene is
        // unloaded, on success or failure.
        SceneBuilder builder(db);
        root = build(builder, staging);
        builder.Finish();
    } catch (const ContentError& e) {
        Log::Error(e.what());
        engine.UnloadScene(staging);
        return nullptr;
    }
    // Set before the move so that hooks already see the final pose. The root has no parent yet, so
    // the local values are worked out for the one it will get: under an unrotated, unscaled parent
    // at (10, 0, 0), world (12, 0, 0) becomes (2, 0, 0).
    if (pose) {
        Transform* t = root->transform();
        t->set_localPosition(parent ? parent->InverseTransformPoint(pose->position) : pose->position);
        t->set_localRotation(parent ? glm::inverse(parent->rotation()) * pose->rotation : pose->rotation);
    }
    if (parent) {
        root->Reparent(parent->sceneObject());
    } else {
        // Without an active scene a new one is created to hold the root.
        Scene* target = engine.activeScene();
        if (!target) target = &engine.CreateScene("Untitled");
        root->MoveToScene(*target);
    }
    // Must follow the move, or the root would be unloaded with the scene.
    engine.UnloadScene(staging);
    return root;
}

SceneObject* FromTemplate(const std::shared_ptr<ObjectTemplate>& t, Transform* parent, const Pose* pose) {
    if (!t) {
        Log::Error("Instantiate: the template is missing");
        return nullptr;
    }
    return BuildAndPlace([&](SceneBuilder& b, Scene& s) { return b.AddTemplate(t, s); }, parent, pose);
}

SceneObject* FromObject(const SceneObject& original, Transform* parent, const Pose* pose) {
    AssetDatabase& db = Engine::Get().Service<AssetDatabase>();
    std::vector<Ref<Object>> externals;
    std::vector<std::shared_ptr<Object>> runtimeAssets;
    // WriteHierarchy fills both lists along with the JSON, and AddClone needs all three together.
    // The new name goes into the JSON, so the original keeps its own; cloning "Tree (Clone)" gives
    // "Tree (Clone) (Clone)".
    auto node = std::make_shared<nlohmann::json>(
        SceneBuilder::WriteHierarchy(original, db, externals, runtimeAssets));
    (*node)["name"] = original.name() + " (Clone)";
    return BuildAndPlace(
        [&](SceneBuilder& b, Scene& s) { return b.AddClone(node, s, externals, runtimeAssets); }, parent,
        pose);
}

}  // namespace

SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& t, Transform* parent) {
    // A null pose leaves the root's own local position and rotation as built.
    return FromTemplate(t, parent, nullptr);
}

SceneObject* Instantiate(const std::shared_ptr<ObjectTemplate>& t, const Vec3& position,
                         const Quaternion& rotation, Transform* parent) {
    Pose pose{position, rotation};
    return FromTemplate(t, parent, &pose);
}

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    return FromObject(original, parent, nullptr);
}

SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quaternion& rotation,
                         Transform* parent) {
    Pose pose{position, rotation};
    return FromObject(original, parent, &pose);
}

}  // namespace arbook
