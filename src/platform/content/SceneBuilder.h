#pragma once
// Builds scene objects from scene, template and clone JSON into a scene that is not loaded, so
// no hook runs until the whole hierarchy exists. Fields are set after every object of the build
// exists, so references may point forward; overrides of template instances are set after the
// template's own values.
//
// Object:    {"id", "name", "tag", "layer" (index or name), "active",
//             "transform": {"position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z]},
//             "components": [{"type", "id", "fields": {...}}], "children": [...]}
// Instance:  {"template": "templates/x.template.json", "id", "name", "tag", "layer", "active",
//             "transform", "components", "children",
//             "overrides": [{"path": "Child/Grandchild", "active", "name", "tag", "layer",
//                            "transform", "component": "Type", "fields": {...}}]}
// Reference: "#id", {"ref": "id"}, or "#id/Child/Path" for an object inside an instance.

#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace arbook {

class AssetDatabase;
class ObjectTemplate;
class Scene;
class SceneObject;
class Transform;

class SceneBuilder {
public:
    // Limits of one build (a scene or a template with every template inside it): hierarchies
    // nest no deeper than this, across templates too (each level is a call of the builder)...
    static constexpr int kMaxDepth = 256;
    // ...and hold no more objects, so templates that include each other many times over stop
    // with an error instead of growing without end.
    static constexpr size_t kMaxObjects = 100000;

    explicit SceneBuilder(AssetDatabase& assets);
    ~SceneBuilder();
    SceneBuilder(const SceneBuilder&) = delete;
    SceneBuilder& operator=(const SceneBuilder&) = delete;

    // Each throws ContentError naming the file and JSON path; what was built so far stays in
    // `scene` for the caller to discard.
    void AddScene(std::shared_ptr<const nlohmann::json> document, const std::string& file, Scene& scene);
    SceneObject* AddTemplate(std::shared_ptr<ObjectTemplate> objectTemplate, Scene& scene);
    // A hierarchy written by WriteHierarchy; `externals` and `runtimeAssets` are its tables.
    SceneObject* AddClone(std::shared_ptr<const nlohmann::json> node, Scene& scene,
                          std::vector<Ref<Object>> externals,
                          std::vector<std::shared_ptr<Object>> runtimeAssets);
    // Sets every field read so far. Throws ContentError.
    void Finish();

    // Writes a live hierarchy as clone JSON: references inside it become local ids, others and
    // assets made at run time go into the tables.
    static nlohmann::json WriteHierarchy(const SceneObject& root, AssetDatabase& assets,
                                         std::vector<Ref<Object>>& externals,
                                         std::vector<std::shared_ptr<Object>>& runtimeAssets);

    // Parsed documents are freed on a worker once a build is over; this waits until they are
    // (for measurements that must not overlap that work with the next load).
    static void WaitForReleasedDocuments();

    struct Scope;

private:
    SceneObject* BuildNode(const nlohmann::json& node, Scene& scene, Transform* parent, Scope& scope);
    SceneObject* BuildInstance(const nlohmann::json& node, Scene& scene, Transform* parent, Scope& scope);
    void ApplyObjectKeys(const nlohmann::json& node, SceneObject& object, Scope& scope,
                         bool partialTransform);
    void AddComponents(const nlohmann::json& list, SceneObject& object, Scope& scope);
    void ApplyOverride(const nlohmann::json& entry, SceneObject& root, Scope& scope);
    Scope& NewScope(const std::string& file);

    struct Pending;
    AssetDatabase& assets_;
    std::deque<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
    std::vector<std::shared_ptr<const nlohmann::json>> documents_;
    std::vector<std::string> templateStack_;
    int depth_ = 0;
    size_t objects_ = 0;
};

}  // namespace arbook
