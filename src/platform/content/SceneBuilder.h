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

class ArenaDocument;
class AssetDatabase;
class ObjectTemplate;
class Scene;
class SceneObject;
class Transform;

// A scene file read for the builder. However large the scene, letting it go costs next to nothing:
// its nodes live in one arena, released in one step. A text the fast parser declines is held as
// nlohmann::json instead, read as ReadJsonFile reads it.
class SceneDocument {
public:
    // Throw ContentError naming `shownAs`, with the messages ReadJsonFile gives.
    static SceneDocument Read(const std::string& fullPath, const std::string& shownAs);
    static SceneDocument Parse(const std::string& text, const std::string& shownAs);

    SceneDocument(SceneDocument&&) noexcept;
    SceneDocument& operator=(SceneDocument&&) noexcept;
    ~SceneDocument();

    // The document as nlohmann::json (a copy when it lives in the arena).
    nlohmann::json ToJson() const;

private:
    SceneDocument();
    friend class SceneBuilder;
    std::unique_ptr<ArenaDocument> arena_;
    std::shared_ptr<const nlohmann::json> json_;
};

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
    void AddScene(SceneDocument document, const std::string& file, Scene& scene);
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
    // Over nlohmann::json (templates, clones) and over arena documents (scene files) alike.
    template <class J>
    void BuildScene(const J& doc, const std::string& file, Scene& scene);
    template <class J>
    SceneObject* BuildNode(const J& node, Scene& scene, Transform* parent, Scope& scope);
    template <class J>
    SceneObject* BuildInstance(const J& node, Scene& scene, Transform* parent, Scope& scope);
    template <class J>
    void AddComponents(const J& list, SceneObject& object, Scope& scope);
    template <class J>
    void ApplyOverride(const J& entry, SceneObject& root, Scope& scope);
    Scope& NewScope(const std::string& file);

    struct Pending;
    AssetDatabase& assets_;
    std::deque<std::unique_ptr<Scope>> scopes_;
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<const void>> keepAlive_;
    std::vector<std::shared_ptr<const nlohmann::json>> documents_;
    std::vector<std::unique_ptr<ArenaDocument>> arenaDocuments_;
    std::vector<std::string> templateStack_;
    int depth_ = 0;
    size_t objects_ = 0;
};

}  // namespace arbook
