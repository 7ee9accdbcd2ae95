#include "platform/content/SceneBuilder.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <unordered_map>

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "platform/content/AssetDatabase.h"
#include "platform/content/Layers.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/content/TypeRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace arbook {

using nlohmann::json;

// The ids of one file (a scene, or one template instance): references resolve within it.
struct SceneBuilder::Scope : ReadContext {
    Scope(std::string file, AssetDatabase& db) : ReadContext(std::move(file)), db(db) {}

    AssetDatabase& db;
    // Looked up by views of the document's strings, without copies.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::pair<Object*, const json*>, IdHash, std::equal_to<>>
        ids;                              // id → object, its "id" value
    const json* root = nullptr;           // the document paths are found in
    std::vector<PathSegment> rootPrefix;  // the path of `root` in its file
    std::vector<Ref<Object>> externals;   // clone tables
    std::vector<std::shared_ptr<Object>> runtimeAssets;
    bool isClone = false;

    void Declare(const json& id, Object* object) {
        ReadContext::Scope s(*this, "id");
        if (!id.is_string() || id.get_ref<const std::string&>().empty())
            Fail("expected a non-empty id string");
        const std::string& key = id.get_ref<const std::string&>();
        if (key.find('/') != std::string::npos || key[0] == '#')
            Fail("an id may not contain '/' or start with '#'");
        auto [it, added] = ids.try_emplace(key, object, &id);
        if (!added) {
            auto here = pathSegments();
            set_pathSegments(PathTo(it->second.second));
            std::string first = jsonPath();
            set_pathSegments(std::move(here));
            Fail("duplicate id '" + key + "' (first declared at " + first + ")");
        }
    }

    // Paths are found again only when an error needs one, so reading keeps no copies of them.
    std::vector<PathSegment> PathTo(const json* node) const {
        std::vector<PathSegment> path = rootPrefix;
        if (root) Search(*root, node, path);
        return path;
    }

    static bool Search(const json& at, const json* node, std::vector<PathSegment>& path) {
        if (&at == node) return true;
        if (at.is_object()) {
            for (auto it = at.begin(); it != at.end(); ++it) {
                path.push_back({it.key(), 0, false});
                if (Search(it.value(), node, path)) return true;
                path.pop_back();
            }
        } else if (at.is_array()) {
            for (size_t i = 0; i < at.size(); ++i) {
                path.push_back({{}, i, true});
                if (Search(at[i], node, path)) return true;
                path.pop_back();
            }
        }
        return false;
    }

    Object* ResolveObject(const json& value) override {
        if (value.is_null()) return nullptr;
        std::string_view ref;
        if (value.is_string() && !value.get_ref<const std::string&>().empty() &&
            value.get_ref<const std::string&>()[0] == '#') {
            ref = std::string_view(value.get_ref<const std::string&>()).substr(1);
        } else if (value.is_object() && value.size() == 1 && value.contains("ref") &&
                   value["ref"].is_string()) {
            ref = value["ref"].get_ref<const std::string&>();
        } else {
            Fail(std::string("expected a reference (\"#id\" or {\"ref\": \"id\"}), got ") +
                 JsonKindName(value));
        }
        if (isClone && !ref.empty() && ref[0] == '^') {
            size_t index = std::stoul(std::string(ref.substr(1)));
            if (index >= externals.size()) Fail("bad clone reference");
            return externals[index].get();  // null when the original target is gone
        }
        auto slash = ref.find('/');
        std::string_view id = ref.substr(0, slash);
        auto it = ids.find(id);
        if (it == ids.end())
            Fail(std::string("dangling reference '#") + std::string(ref) +
                 std::string("': nothing has the id '") + std::string(id) + "'");
        Object* o = it->second.first;
        if (slash == std::string_view::npos) return o;
        SceneObject* so = dynamic_cast<SceneObject*>(o);
        if (auto* c = dynamic_cast<Component*>(o)) so = c->sceneObject();
        std::string rest(ref.substr(slash + 1));
        Transform* t = so ? so->transform()->Find(rest) : nullptr;
        if (!t)
            Fail(std::string("dangling reference '#") + std::string(ref) + std::string("': '") +
                 std::string(id) + std::string("' has no child '") + rest + "'");
        return t->sceneObject();
    }

    std::shared_ptr<Object> ResolveAsset(const json& value, std::type_index type,
                                         const std::string&) override {
        if (isClone && value.is_object() && value.contains("runtimeAsset")) {
            size_t index = value["runtimeAsset"].get<size_t>();
            return index < runtimeAssets.size() ? runtimeAssets[index] : nullptr;
        }
        return db.ResolveAssetValue(value, type, *this);
    }
};

struct SceneBuilder::Pending {
    Scope* scope;
    const TypeInfo* info;
    Component* component;  // nothing of the build is destroyed before Finish
    const json* fields;
};

namespace {

[[noreturn]] void FailUnknownKey(const std::string& key, ReadContext& ctx,
                                 std::initializer_list<std::string_view> allowed, const char* what) {
    std::string list;
    for (auto k : allowed) {
        if (!list.empty()) list += ", ";
        list.append(k);
    }
    ReadContext::Scope s(ctx, key);
    ctx.Fail(std::string("unknown key '") + key + "' of " + what + " (" + list + ")");
}

// The members of an object node, found in one pass over it: `found[i]` is the value of
// `allowed[i]`, or null. The first key not allowed is an error.
template <size_t N>
void Members(const json& node, ReadContext& ctx, std::initializer_list<std::string_view> allowed,
             const char* what, const json* (&found)[N]) {
    if (!node.is_object()) ctx.Fail(std::string("expected ") + what + " object, got " + JsonKindName(node));
    for (auto& [key, value] : node.get_ref<const json::object_t&>()) {
        size_t i = 0;
        for (auto k : allowed) {
            if (k == key) break;
            ++i;
        }
        if (i == allowed.size()) FailUnknownKey(key, ctx, allowed, what);
        found[i] = &value;
    }
}

void CheckKeys(const json& node, ReadContext& ctx, std::initializer_list<std::string_view> allowed,
               const char* what) {
    if (!node.is_object()) ctx.Fail(std::string("expected ") + what + " object, got " + JsonKindName(node));
    for (auto& [key, value] : node.get_ref<const json::object_t&>())
        if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
            FailUnknownKey(key, ctx, allowed, what);
}

const json* Member(const json& node, const char* key) {
    auto it = node.find(key);
    return it == node.end() ? nullptr : &*it;
}

const std::string& StringOf(const json& v, const char* key, ReadContext& ctx) {
    if (!v.is_string()) {
        ReadContext::Scope s(ctx, key);
        ctx.Fail(std::string("expected a string, got ") + JsonKindName(v));
    }
    return v.get_ref<const std::string&>();
}

std::string StringAt(const json& node, const char* key, ReadContext& ctx) {
    return StringOf(node[key], key, ctx);
}

void ReadTransform(const json& t, Transform& transform, ReadContext& ctx) {
    ReadContext::Scope s(ctx, "transform");
    const json* m[3] = {};
    Members(t, ctx, {"position", "rotation", "scale"}, "a transform", m);
    if (auto* p = m[0]) {
        ReadContext::Scope k(ctx, "position");
        Vec3 v;
        FieldCodec<Vec3>::Read(*p, v, ctx);
        transform.set_localPosition(v);
    }
    if (auto* r = m[1]) {
        ReadContext::Scope k(ctx, "rotation");
        if (r->is_array() && r->size() == 4) {
            Vec4 q;
            FieldCodec<Vec4>::Read(*r, q, ctx);
            transform.set_localRotation(Quaternion(q.w, q.x, q.y, q.z));
        } else {
            Vec3 e;
            FieldCodec<Vec3>::Read(*r, e, ctx);
            transform.set_localRotation(Quat::Euler(e));
        }
    }
    if (auto* sc = m[2]) {
        ReadContext::Scope k(ctx, "scale");
        Vec3 v;
        FieldCodec<Vec3>::Read(*sc, v, ctx);
        transform.set_localScale(v);
    }
}

int ReadLayer(const json& v, ReadContext& ctx) {
    ReadContext::Scope s(ctx, "layer");
    if (v.is_number_integer()) {
        int l = v.get<int>();
        if (l < 0 || l >= Layers::Count) ctx.Fail("layer index out of range (0..31)");
        return l;
    }
    if (v.is_string()) {
        int l = Layers::NameToLayer(v.get<std::string>());
        if (l < 0) ctx.Fail("no layer named '" + v.get<std::string>() + "'");
        return l;
    }
    ctx.Fail(std::string("expected a layer index or name, got ") + JsonKindName(v));
}

// The keys objects, instances and overrides share, each null when absent.
void ApplyKeys(const json* tag, const json* layer, const json* transform, const json* active,
               SceneObject& object, ReadContext& ctx) {
    if (tag) object.set_tag(StringOf(*tag, "tag", ctx));
    if (layer) object.set_layer(ReadLayer(*layer, ctx));
    if (transform) ReadTransform(*transform, *object.transform(), ctx);
    if (active) {
        ReadContext::Scope s(ctx, "active");
        bool v = true;
        FieldCodec<bool>::Read(*active, v, ctx);
        object.SetActive(v);
    }
}

}  // namespace

namespace {

// Tears parsed documents down on a worker thread: freeing the JSON of a large scene costs about
// as much as parsing it, and nothing on the main thread needs to wait for that.
class DocumentReleaser {
public:
    static DocumentReleaser& Get() {
        static DocumentReleaser releaser;
        return releaser;
    }
    void Release(std::vector<std::shared_ptr<const json>>& docs) {
        std::lock_guard lock(mutex_);
        for (auto& d : docs)
            if (d && d.use_count() == 1) queue_.push_back(std::move(d));
        docs.clear();
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    ~DocumentReleaser() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }

private:
    void Run() {
#ifdef __linux__
        // Freeing yields to the loading and the frames: on a busy or single core it takes the
        // time they leave, not theirs.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
        std::unique_lock lock(mutex_);
        while (!(stop_ && queue_.empty())) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            auto batch = std::move(queue_);
            queue_.clear();
            busy_ = true;
            lock.unlock();
            auto start = std::chrono::steady_clock::now();
            batch.clear();
            // Only a large document leaves enough blocks to be worth it; small ones (clones,
            // templates) leave the fast lists to the main thread's next allocations.
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1)) SortFreedBlocks();
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }
    // A document's small blocks wait in glibc's fast lists until the next large allocation sorts
    // them all, which would make the next load on the main thread pay for this release (about as
    // long as freeing them took). glibc sorts the main arena's lists on any mallopt call; one that
    // sets nothing (an arena test of 0 is ignored) does that here instead.
    static void SortFreedBlocks() {
#ifdef __GLIBC__
        mallopt(M_ARENA_TEST, 0);
#endif
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<std::shared_ptr<const json>> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace

SceneBuilder::SceneBuilder(AssetDatabase& assets) : assets_(assets) {}

SceneBuilder::~SceneBuilder() {
    scopes_.clear();
    pending_.clear();
    DocumentReleaser::Get().Release(documents_);
}

void SceneBuilder::WaitForReleasedDocuments() { DocumentReleaser::Get().Wait(); }

SceneBuilder::Scope& SceneBuilder::NewScope(const std::string& file) {
    scopes_.push_back(std::make_unique<Scope>(file, assets_));
    return *scopes_.back();
}

void SceneBuilder::AddScene(std::shared_ptr<const json> document, const std::string& file, Scene& scene) {
    const json& doc = *document;
    documents_.push_back(std::move(document));
    Scope& scope = NewScope(file);
    scope.root = &doc;
    CheckKeys(doc, scope, {"objects"}, "a scene");
    const json* objects = Member(doc, "objects");
    if (!objects) return;
    ReadContext::Scope s(scope, "objects");
    if (!objects->is_array())
        scope.Fail(std::string("expected an array of objects, got ") + JsonKindName(*objects));
    for (size_t i = 0; i < objects->size(); ++i) {
        ReadContext::Scope item(scope, i);
        BuildNode((*objects)[i], scene, nullptr, scope);
    }
}

SceneObject* SceneBuilder::AddTemplate(std::shared_ptr<ObjectTemplate> objectTemplate, Scene& scene) {
    keepAlive_.push_back(objectTemplate);
    Scope& scope = NewScope(objectTemplate->path());
    scope.root = &objectTemplate->root();
    scope.rootPrefix = {{"root", 0, false}};
    templateStack_.push_back(objectTemplate->path());
    ReadContext::Scope s(scope, "root");
    SceneObject* root = BuildNode(objectTemplate->root(), scene, nullptr, scope);
    templateStack_.pop_back();
    return root;
}

SceneObject* SceneBuilder::AddClone(std::shared_ptr<const json> node, Scene& scene,
                                    std::vector<Ref<Object>> externals,
                                    std::vector<std::shared_ptr<Object>> runtimeAssets) {
    documents_.push_back(node);
    Scope& scope = NewScope("<clone>");
    scope.root = node.get();
    scope.isClone = true;
    scope.externals = std::move(externals);
    scope.runtimeAssets = std::move(runtimeAssets);
    return BuildNode(*node, scene, nullptr, scope);
}

SceneObject* SceneBuilder::BuildNode(const json& node, Scene& scene, Transform* parent, Scope& scope) {
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{++depth_};
    if (depth_ > kMaxDepth)
        scope.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels (templates included)");
    if (node.is_object() && node.contains("template")) return BuildInstance(node, scene, parent, scope);
    if (++objects_ > kMaxObjects)
        scope.Fail("more than " + std::to_string(kMaxObjects) + " objects in one build (templates included)");
    enum { kId, kName, kTag, kLayer, kActive, kTransform, kComponents, kChildren };
    const json* m[8] = {};
    Members(node, scope, {"id", "name", "tag", "layer", "active", "transform", "components", "children"},
            "an object", m);
    static const std::string kNewObject = "New Object";
    SceneObject* object =
        SceneObject::Create(scene, m[kName] ? StringOf(*m[kName], "name", scope) : kNewObject, parent);
    if (m[kId]) scope.Declare(*m[kId], object);
    ApplyKeys(m[kTag], m[kLayer], m[kTransform], m[kActive], *object, scope);
    if (m[kComponents]) AddComponents(*m[kComponents], *object, scope);
    if (auto* children = m[kChildren]) {
        ReadContext::Scope s(scope, "children");
        if (!children->is_array())
            scope.Fail(std::string("expected an array of objects, got ") + JsonKindName(*children));
        for (size_t i = 0; i < children->size(); ++i) {
            ReadContext::Scope item(scope, i);
            BuildNode((*children)[i], scene, object->transform(), scope);
        }
    }
    return object;
}

SceneObject* SceneBuilder::BuildInstance(const json& node, Scene& scene, Transform* parent, Scope& scope) {
    CheckKeys(node, scope,
              {"template", "id", "name", "tag", "layer", "active", "transform", "components", "children",
               "overrides"},
              "a template instance");
    std::shared_ptr<ObjectTemplate> tmpl;
    {
        ReadContext::Scope s(scope, "template");
        std::string path = StringAt(node, "template", scope);
        if (std::find(templateStack_.begin(), templateStack_.end(), path) != templateStack_.end()) {
            std::string chain;
            for (auto& t : templateStack_) chain += t + " -> ";
            scope.Fail("cycle in templates: " + chain + path);
        }
        try {
            tmpl = assets_.Load<ObjectTemplate>(path);
        } catch (const ContentError& e) {
            scope.Fail(std::string("cannot load template: ") + std::string(e.what()));
        }
    }
    keepAlive_.push_back(tmpl);
    Scope& inner = NewScope(tmpl->path());
    inner.root = &tmpl->root();
    inner.rootPrefix = {{"root", 0, false}};
    templateStack_.push_back(tmpl->path());
    SceneObject* root = nullptr;
    {
        ReadContext::Scope s(inner, "root");
        root = BuildNode(tmpl->root(), scene, parent, inner);
    }
    templateStack_.pop_back();

    if (auto* id = Member(node, "id")) scope.Declare(*id, root);
    if (node.contains("name")) root->set_name(StringAt(node, "name", scope));
    ApplyObjectKeys(node, *root, scope, true);
    if (auto* comps = Member(node, "components")) AddComponents(*comps, *root, scope);
    if (auto* children = Member(node, "children")) {
        ReadContext::Scope s(scope, "children");
        if (!children->is_array())
            scope.Fail(std::string("expected an array of objects, got ") + JsonKindName(*children));
        for (size_t i = 0; i < children->size(); ++i) {
            ReadContext::Scope item(scope, i);
            BuildNode((*children)[i], scene, root->transform(), scope);
        }
    }
    if (auto* overrides = Member(node, "overrides")) {
        ReadContext::Scope s(scope, "overrides");
        if (!overrides->is_array())
            scope.Fail(std::string("expected an array of overrides, got ") + JsonKindName(*overrides));
        for (size_t i = 0; i < overrides->size(); ++i) {
            ReadContext::Scope item(scope, i);
            ApplyOverride((*overrides)[i], *root, scope);
        }
    }
    return root;
}

void SceneBuilder::ApplyObjectKeys(const json& node, SceneObject& object, Scope& scope, bool) {
    ApplyKeys(Member(node, "tag"), Member(node, "layer"), Member(node, "transform"), Member(node, "active"),
              object, scope);
}

void SceneBuilder::AddComponents(const json& list, SceneObject& object, Scope& scope) {
    ReadContext::Scope s(scope, "components");
    if (!list.is_array())
        scope.Fail(std::string("expected an array of components, got ") + JsonKindName(list));
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(scope, i);
        const json& c = list[i];
        enum { kType, kId, kFields };
        const json* m[3] = {};
        Members(c, scope, {"type", "id", "fields"}, "a component", m);
        if (!m[kType]) scope.Fail("a component needs a \"type\"");
        const std::string& type = StringOf(*m[kType], "type", scope);
        const TypeInfo* info = TypeRegistry::Find(type);
        std::unique_ptr<Component> component = info ? TypeRegistry::CreateComponent(*info) : nullptr;
        if (!component) {
            ReadContext::Scope t(scope, "type");
            if (type == "Transform") scope.Fail("the transform is given by the object's \"transform\"");
            if (info && info->kind == TypeKind::Component)
                scope.Fail(std::string("component type '") + type + "' is abstract");
            scope.Fail(std::string("unknown component type '") + type + "'");
        }
        Component* added = object.AddComponent(std::move(component));
        if (m[kId]) scope.Declare(*m[kId], added);
        if (auto* fields = m[kFields]) {
            ReadContext::Scope f(scope, "fields");
            if (!fields->is_object())
                scope.Fail(std::string("expected an object of fields, got ") + JsonKindName(*fields));
            pending_.push_back(Pending{&scope, info, added, fields});
        }
    }
}

void SceneBuilder::ApplyOverride(const json& entry, SceneObject& root, Scope& scope) {
    CheckKeys(entry, scope, {"path", "name", "tag", "layer", "active", "transform", "component", "fields"},
              "an override");
    SceneObject* target = &root;
    if (entry.contains("path")) {
        std::string path = StringAt(entry, "path", scope);
        if (!path.empty()) {
            Transform* t = root.transform()->Find(path);
            if (!t) {
                ReadContext::Scope s(scope, "path");
                scope.Fail(std::string("the template has no object '") + path + "'");
            }
            target = t->sceneObject();
        }
    }
    if (entry.contains("name")) target->set_name(StringAt(entry, "name", scope));
    ApplyObjectKeys(entry, *target, scope, true);
    const json* fields = Member(entry, "fields");
    if (!entry.contains("component")) {
        if (fields) scope.Fail("an override with \"fields\" names its \"component\"");
        return;
    }
    std::string type = StringAt(entry, "component", scope);
    Component* found = nullptr;
    for (auto& c : target->components()) {
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        if (info && info->name == type) {
            found = c.get();
            break;
        }
    }
    if (!found) {
        ReadContext::Scope s(scope, "component");
        scope.Fail("'" + target->name() + std::string("' has no ") + type + " component");
    }
    if (fields) {
        ReadContext::Scope f(scope, "fields");
        if (!fields->is_object())
            scope.Fail(std::string("expected an object of fields, got ") + JsonKindName(*fields));
        pending_.push_back(Pending{&scope, TypeRegistry::FindFor(*found), found, fields});
    }
}

void SceneBuilder::Finish() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& p : pending) {
        Scope& scope = *p.scope;
        scope.ClearPath();
        try {
            TypeRegistry::ReadFields(*p.info, TypeRegistry::AsType(*p.info, *p.component), *p.fields, scope);
        } catch (const ContentError& e) {
            // The error's path starts at the fields; put the way to them in front.
            scope.set_pathSegments(scope.PathTo(p.fields));
            throw ContentError(e.file(), scope.jsonPath() + e.jsonPath().substr(1), e.problem());
        }
    }
}

namespace {

class CloneWriter : public WriteContext {
public:
    CloneWriter(AssetDatabase& db, std::vector<Ref<Object>>& externals,
                std::vector<std::shared_ptr<Object>>& runtimeAssets)
        : db_(db), externals_(externals), runtimeAssets_(runtimeAssets) {}

    std::unordered_map<const Object*, std::string> local;

    json WriteObject(const Object* o) override {
        if (!o) return nullptr;
        // A transform is found through its object: the clone's transforms carry no ids.
        if (auto* t = dynamic_cast<const Transform*>(o); t && local.count(t->sceneObject()))
            o = t->sceneObject();
        if (auto it = local.find(o); it != local.end()) return "#" + it->second;
        externals_.emplace_back(const_cast<Object*>(o));
        return std::string("#^") + std::to_string(externals_.size() - 1);
    }
    json WriteAsset(const std::shared_ptr<Object>& a) override {
        if (!a) return nullptr;
        std::string path = db_.PathOf(a.get());
        if (!path.empty()) return path;
        runtimeAssets_.push_back(a);
        return json{{"runtimeAsset", runtimeAssets_.size() - 1}};
    }

private:
    AssetDatabase& db_;
    std::vector<Ref<Object>>& externals_;
    std::vector<std::shared_ptr<Object>>& runtimeAssets_;
};

json WriteNode(const SceneObject& o, CloneWriter& w) {
    json node = {{"id", w.local.at(&o)},
                 {"name", o.name()},
                 {"tag", o.tag()},
                 {"layer", o.layer()},
                 {"active", o.activeSelf()}};
    const Transform& t = *o.transform();
    const Quaternion& q = t.localRotation();
    node["transform"] = {{"position", {t.localPosition().x, t.localPosition().y, t.localPosition().z}},
                         {"rotation", {q.x, q.y, q.z, q.w}},
                         {"scale", {t.localScale().x, t.localScale().y, t.localScale().z}}};
    json comps = json::array();
    for (auto& c : o.components()) {
        if (c.get() == o.transform()) continue;
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        if (!info || !info->createComponent) {
            Log::Warning("Instantiate: a component of '" + o.name() +
                         "' is not registered and is not copied");
            continue;
        }
        comps.push_back({{"type", info->name},
                         {"id", w.local.at(c.get())},
                         {"fields", TypeRegistry::WriteFields(*info, TypeRegistry::AsType(*info, *c), w)}});
    }
    node["components"] = std::move(comps);
    json children = json::array();
    for (auto& ch : o.children()) children.push_back(WriteNode(*ch, w));
    node["children"] = std::move(children);
    return node;
}

}  // namespace

json SceneBuilder::WriteHierarchy(const SceneObject& root, AssetDatabase& assets,
                                  std::vector<Ref<Object>>& externals,
                                  std::vector<std::shared_ptr<Object>>& runtimeAssets) {
    CloneWriter w(assets, externals, runtimeAssets);
    int next = 0;
    const_cast<SceneObject&>(root).Visit([&](SceneObject& o) {
        w.local[&o] = std::string("o") + std::to_string(next++);
        for (auto& c : o.components()) {
            const TypeInfo* info = TypeRegistry::FindFor(*c);
            if (c.get() != o.transform() && info && info->createComponent)
                w.local[c.get()] = std::string("o") + std::to_string(next++);
        }
    });
    return WriteNode(root, w);
}

}  // namespace arbook
