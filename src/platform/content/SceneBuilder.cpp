/*
 * Turns the JSON of scenes, templates and clones into live objects in two phases. The Add calls
 * walk a document, create objects and components on the spot and declare their ids, but only queue
 * the components' fields; Finish then runs that queue, so a reference may name something declared
 * further on. Each scene, template instance and clone has a scope of its own with its ids and its
 * document. The walk is templated on the JSON type, so arena and nlohmann documents share it.
 * WriteHierarchy goes the other way and writes live objects as the JSON that AddClone builds from.
 */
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

#include "platform/content/ArenaJson.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/Book.h"
#include "platform/content/JsonText.h"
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
    // Values of the document are held as `const void*`: it is a nlohmann::json or an ArenaJson.
    std::unordered_map<std::string, std::pair<Object*, const void*>, IdHash, std::equal_to<>>
        ids;                     // id → object, its "id" value
    const void* root = nullptr;  // the document paths are found in
    bool (*search)(const void* root, const void* node, std::vector<PathSegment>& path) = nullptr;
    std::vector<PathSegment> rootPrefix;  // the path of `root` in its file
    std::vector<Ref<Object>> externals;   // clone tables
    std::vector<std::shared_ptr<Object>> runtimeAssets;
    bool isClone = false;

    // Keeps the document's address and, through `search`, its type J, since `root` alone is an
    // untyped pointer. Nothing is copied: the document has to stay in place for as long as the
    // scope may report an error.
    template <class J>
    void SetRoot(const J& document) {
        root = &document;
        search = [](const void* at, const void* node, std::vector<PathSegment>& path) {
            return Search(*static_cast<const J*>(at), node, path);
        };
    }

    // Enters an id into the scope, for objects and components alike. '/' is refused because
    // ResolveObject cuts a reference at its first '/', and a leading '#' because that marks the
    // string form of a reference.
    template <class J>
    void Declare(const J& id, Object* object) {
        ReadContext::Scope s(*this, "id");
        if (!id.is_string() || id.template get_ref<const typename J::string_t&>().empty())
            Fail("expected a non-empty id string");
        const std::string_view key = id.template get_ref<const typename J::string_t&>();
        if (key.find('/') != std::string::npos || key[0] == '#')
            Fail("an id may not contain '/' or start with '#'");
        // On a duplicate, try_emplace leaves the first entry in place, so its "id" value can still
        // be looked up for the message.
        auto [it, added] = ids.try_emplace(std::string(key), object, &id);
        if (!added) {
            // The path is switched to the first declaration just long enough to print it, then put
            // back, so that Fail reports the place of the second one.
            auto here = pathSegments();
            set_pathSegments(PathTo(it->second.second));
            std::string first = jsonPath();
            set_pathSegments(std::move(here));
            Fail("duplicate id '" + std::string(key) + "' (first declared at " + first + ")");
        }
    }

    // Paths are found again only when an error needs one, so reading keeps no copies of them.
    std::vector<PathSegment> PathTo(const void* node) const {
        // Starts from the prefix because `root` may lie below the top of its file: for a template
        // the search begins at "$.root". A node that isn't found gives the prefix alone.
        std::vector<PathSegment> path = rootPrefix;
        if (root) search(root, node, path);
        return path;
    }

    // Depth-first search by address, not by value: equal values can occur in many places, and only
    // the address tells them apart. A converted copy of a node is therefore not found. On success
    // `path` holds the steps to the node; each branch that fails takes its step off again.
    template <class J>
    static bool Search(const J& at, const void* node, std::vector<PathSegment>& path) {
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

    // Reads the id up to the first '/' and follows the rest as a child path: "#lamp/Arm/Bulb"
    // gives the id "lamp" and has that object's transform find "Arm/Bulb". An id that names a
    // component starts from the component's scene object. Without a '/', the result is whatever
    // was declared, object or component.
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
        // CloneWriter writes targets outside the copied hierarchy as "#^n", n being the position
        // in `externals`. The clone's own ids look like "o0", so the two can't collide.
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

    // In a clone, {"runtimeAsset": n} stands for an asset without a path and gives back the very
    // pointer CloneWriter stored at n, so original and clone share it. An index past the table
    // gives null.
    std::shared_ptr<Object> ResolveAsset(const json& value, std::type_index type,
                                         const std::string&) override {
        if (isClone && value.is_object() && value.contains("runtimeAsset")) {
            size_t index = value["runtimeAsset"].get<size_t>();
            return index < runtimeAssets.size() ? runtimeAssets[index] : nullptr;
        }
        return db.ResolveAssetValue(value, type, *this);
    }
};

namespace {

// The values the field codecs are handed an arena document's values in: one for strings, one for
// arrays, one for the rest, each keeping its storage from one field to the next.
struct FieldScratch {
    json string, array, other;
};

}  // namespace

// A queued field read. Its pointers own nothing: each scope has its own allocation and the builder
// holds the documents, so both keep their addresses until the queue is run.
struct SceneBuilder::Pending {
    Scope* scope;
    const TypeInfo* info;
    Component* component;  // nothing of the build is destroyed before Finish
    const void* fields;    // in the scope's document
    void (*read)(const TypeInfo& info, void* target, const void* fields, ReadContext& ctx,
                 FieldScratch& scratch);
};

namespace {

// A scalar or a small value of the document as nlohmann::json, for the field codecs.
const json& AsJson(const json& value, json&) { return value; }
// The result refers to `scratch`, so the next conversion into the same scratch overwrites it.
const json& AsJson(const ArenaJson& value, json& scratch) {
    scratch = ToJson(value);
    return scratch;
}

// `value` into `out`, keeping the storage of strings and arrays `out` already holds.
void AssignJson(json& out, const ArenaJson& value) {
    if (value.is_string()) {
        // The type is changed only when it has to be: assign can then reuse the string's buffer,
        // which a fresh value would throw away.
        if (!out.is_string()) out = json::string_t();
        out.get_ref<json::string_t&>().assign(value.get_ref<const ArenaString&>());
    } else if (value.is_array()) {
        if (!out.is_array()) out = json::array();
        auto& items = out.get_ref<json::array_t&>();
        const auto& from = value.get_ref<const ArenaJson::array_t&>();
        // resize keeps the leading elements with their buffers: going from three strings to two
        // drops the third and writes over the first two in place.
        items.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) AssignJson(items[i], from[i]);
    } else {
        out = ToJson(value);
    }
}

// With one value per group of kinds, a string field between two array fields doesn't cost the
// array its storage. The reference is good until the next value of the same group is converted.
const json& AsJson(const ArenaJson& value, FieldScratch& scratch) {
    json& out = value.is_string() ? scratch.string : value.is_array() ? scratch.array : scratch.other;
    AssignJson(out, value);
    return out;
}

template <class J>
const typename J::object_t& ObjectOf(const J& node) {
    return node.template get_ref<const typename J::object_t&>();
}

// Steps into the key before failing, so the error's path ends at the unknown key itself, and lists
// the keys that are accepted.
[[noreturn]] void FailUnknownKey(std::string_view key, ReadContext& ctx,
                                 std::initializer_list<std::string_view> allowed, const char* what) {
    std::string list;
    for (auto k : allowed) {
        if (!list.empty()) list += ", ";
        list.append(k);
    }
    ReadContext::Scope s(ctx, key);
    ctx.Fail(std::string("unknown key '") + std::string(key) + "' of " + what + " (" + list + ")");
}

// The members of an object node, found in one pass over it: `found[i]` is the value of
// `allowed[i]`, or null. The first key not allowed is an error.
template <class J, size_t N>
void Members(const J& node, ReadContext& ctx, std::initializer_list<std::string_view> allowed,
             const char* what, const J* (&found)[N]) {
    if (!node.is_object()) ctx.Fail(std::string("expected ") + what + " object, got " + JsonKindName(node));
    for (auto& [key, value] : ObjectOf(node)) {
        // `i` counts along with `allowed`, so it is also the index into `found`; the list may hold
        // at most N names. Reaching allowed.size() means that no name matched. Slots of absent
        // keys are not written, which is why callers pass arrays already set to null.
        size_t i = 0;
        for (auto k : allowed) {
            if (k == key) break;
            ++i;
        }
        if (i == allowed.size()) FailUnknownKey(key, ctx, allowed, what);
        found[i] = &value;
    }
}

// The same check as in Members without collecting values, for nodes whose members are then fetched
// singly with Member.
template <class J>
void CheckKeys(const J& node, ReadContext& ctx, std::initializer_list<std::string_view> allowed,
               const char* what) {
    if (!node.is_object()) ctx.Fail(std::string("expected ") + what + " object, got " + JsonKindName(node));
    for (auto& [key, value] : ObjectOf(node))
        if (std::find(allowed.begin(), allowed.end(), std::string_view(key)) == allowed.end())
            FailUnknownKey(key, ctx, allowed, what);
}

// The member `key` of an object node, or null (also when the node is not an object).
template <class J>
const J* Member(const J& node, std::string_view key) {
    if (!node.is_object()) return nullptr;
    auto& members = ObjectOf(node);
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

// Returns a view into the document, not a copy, so it must not outlive the node. `key` serves only
// the path of the error.
template <class J>
std::string_view StringOf(const J& v, const char* key, ReadContext& ctx) {
    if (!v.is_string()) {
        ReadContext::Scope s(ctx, key);
        ctx.Fail(std::string("expected a string, got ") + JsonKindName(v));
    }
    return v.template get_ref<const typename J::string_t&>();
}

// The string member `key`, which the node has.
template <class J>
std::string StringAt(const J& node, const char* key, ReadContext& ctx) {
    return std::string(StringOf(*Member(node, key), key, ctx));
}

// A Vec3 or Vec4 of a transform. An array of numbers in an arena document is read where it is, as
// the codec reads it; anything else goes to the codec, which also names what is wrong.
template <class V, class J>
void ReadVector(const J& value, V& out, ReadContext& ctx) {
    // Only arena documents take this shortcut: an nlohmann document needs no conversion, so the
    // codec can read it directly.
    if constexpr (!std::is_same_v<J, json>) {
        constexpr int N = V::length();
        if (value.is_array() && value.size() == N) {
            const auto& items = value.template get_ref<const typename J::array_t&>();
            // The numbers are collected in `v` first, so a wrong element, such as the "x" in [1,
            // "x", 3], leaves `out` untouched when the codec takes over.
            float v[N];
            int i = 0;
            for (; i < N; ++i) {
                const J& item = items[i];
                // As in nlohmann::json, is_number_integer is true for unsigned values too, so the
                // unsigned test has to come before it for a value to be read through its stored
                // type.
                if (item.is_number_float())
                    v[i] = static_cast<float>(*item.template get_ptr<const double*>());
                else if (item.is_number_unsigned())
                    v[i] = static_cast<float>(*item.template get_ptr<const std::uint64_t*>());
                else if (item.is_number_integer())
                    v[i] = static_cast<float>(*item.template get_ptr<const std::int64_t*>());
                else
                    break;
            }
            if (i == N) {
                for (i = 0; i < N; ++i) out[i] = v[i];
                return;
            }
        }
    }
    json scratch;
    FieldCodec<V>::Read(AsJson(value, scratch), out, ctx);
}

template <class J>
void ReadTransform(const J& t, Transform& transform, ReadContext& ctx) {
    ReadContext::Scope s(ctx, "transform");
    const J* m[3] = {};
    Members(t, ctx, {"position", "rotation", "scale"}, "a transform", m);
    if (auto* p = m[0]) {
        ReadContext::Scope k(ctx, "position");
        Vec3 v;
        ReadVector(*p, v, ctx);
        transform.set_localPosition(v);
    }
    if (auto* r = m[1]) {
        ReadContext::Scope k(ctx, "rotation");
        // Four elements are a quaternion stored as x, y, z, w, while the Quaternion constructor is
        // given w first: [0, 0, 0, 1] becomes Quaternion(1, 0, 0, 0), which is no rotation.
        // Anything else goes to the Vec3 reader as Euler angles, arrays of another length
        // included.
        if (r->is_array() && r->size() == 4) {
            Vec4 q;
            ReadVector(*r, q, ctx);
            transform.set_localRotation(Quaternion(q.w, q.x, q.y, q.z));
        } else {
            Vec3 e;
            ReadVector(*r, e, ctx);
            transform.set_localRotation(Quat::Euler(e));
        }
    }
    if (auto* sc = m[2]) {
        ReadContext::Scope k(ctx, "scale");
        Vec3 v;
        ReadVector(*sc, v, ctx);
        transform.set_localScale(v);
    }
}

int ReadLayer(const json& v, ReadContext& ctx) {
    ReadContext::Scope s(ctx, "layer");
    // An index from 0 to 31 is accepted even where that layer has no name; a string has to match a
    // name in the layer table as it stands during the build.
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
template <class J>
void ApplyKeys(const J* tag, const J* layer, const J* transform, const J* active, SceneObject& object,
               ReadContext& ctx) {
    // A null key leaves the object as it is, which lets an instance or an override change a single
    // property of what the template built.
    json scratch;
    if (tag) object.set_tag(std::string(StringOf(*tag, "tag", ctx)));
    if (layer) object.set_layer(ReadLayer(AsJson(*layer, scratch), ctx));
    if (transform) ReadTransform(*transform, *object.transform(), ctx);
    if (active) {
        ReadContext::Scope s(ctx, "active");
        bool v = true;
        FieldCodec<bool>::Read(AsJson(*active, scratch), v, ctx);
        object.SetActive(v);
    }
}

template <class J>
void ApplyObjectKeys(const J& node, SceneObject& object, ReadContext& ctx) {
    ApplyKeys(Member(node, "tag"), Member(node, "layer"), Member(node, "transform"), Member(node, "active"),
              object, ctx);
}

// Fields of the document, read into a component. Those of an arena document are handed to the
// field codecs as nlohmann::json one value at a time, in scratch values that keep their storage.
template <class J>
void ReadFieldsOf(const TypeInfo& info, void* target, const void* fields, ReadContext& ctx,
                  FieldScratch& scratch) {
    // The cast holds only while a Pending pairs this instantiation with fields from a document of
    // the same J, as both places that fill the queue do.
    const J& value = *static_cast<const J*>(fields);
    if constexpr (std::is_same_v<J, json>) {
        TypeRegistry::ReadFields(info, target, value, ctx);
    } else {
        // One value at a time (fields are objects: the build checked that).
        for (auto& [key, item] : ObjectOf(value))
            TypeRegistry::ReadField(info, target, key, AsJson(item, scratch), ctx);
    }
}

}  // namespace

namespace {

// Tears nlohmann::json documents (clones, and scenes handed over as nlohmann::json or declined by
// the fast parser) down on a worker thread: freeing one node by node costs about as much as
// parsing it, and nothing on the main thread needs to wait for that. Scene files read into an
// arena do not come here; their release is a few blocks.
class DocumentReleaser {
public:
    static DocumentReleaser& Get() {
        static DocumentReleaser releaser;
        return releaser;
    }
    // Queues the documents that nobody else owns; for the others, clear() just drops a reference
    // and the remaining owner frees them later. The worker thread is started by the first call.
    void Release(std::vector<std::shared_ptr<const json>>& docs) {
        std::lock_guard lock(mutex_);
        for (auto& d : docs)
            if (d && d.use_count() == 1) queue_.push_back(std::move(d));
        docs.clear();
        if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        wake_.notify_one();
    }
    // Both conditions are needed: Run empties the queue before it frees the batch, so an empty
    // queue alone doesn't mean that the work is done.
    void Wait() {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
    }
    // The loop in Run ends only once the queue is empty, so documents still waiting at shutdown
    // are freed before join returns.
    ~DocumentReleaser() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }

private:
    // On Linux a nice value belongs to a single thread, so giving setpriority this thread's id
    // leaves the priority of the other threads alone.
    void Run() {
#ifdef __linux__
        // Freeing yields to the loading and the frames: on a busy or single core it takes the
        // time they leave, not theirs.
        setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
#endif
        std::unique_lock lock(mutex_);
        while (!(stop_ && queue_.empty())) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // The batch is taken and busy_ set under one hold of the lock, so Wait can't see an
            // empty queue and an idle worker in between. The freeing itself runs unlocked, so
            // Release isn't held up by a long teardown.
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

SceneDocument::SceneDocument() = default;
SceneDocument::SceneDocument(SceneDocument&&) noexcept = default;
SceneDocument& SceneDocument::operator=(SceneDocument&&) noexcept = default;
SceneDocument::~SceneDocument() = default;

SceneDocument SceneDocument::Read(const std::string& fullPath, const std::string& shownAs) {
    return Parse(ReadJsonFileText(fullPath, shownAs), shownAs);
}

// The result holds the document in either arena_ or json_, not both; AddScene and ToJson choose by
// arena_.
SceneDocument SceneDocument::Parse(const std::string& text, const std::string& shownAs) {
    SceneDocument document;
    // The fast parser takes nothing nested deeper than the readers' limit, so the nesting check
    // is left to the texts it declines.
    auto arena = std::make_unique<ArenaDocument>();
    if (arena->TryParse(text.data(), text.size(), text.capacity())) {
        document.arena_ = std::move(arena);
        return document;
    }
    // Texts the fast parser declines, and bad ones, which this names as every content file's.
    document.json_ = std::make_shared<const json>(ParseJsonFileText(text, shownAs));
    return document;
}

// Makes a full copy in either case. The qualifier is needed because a plain ToJson would name this
// member here.
json SceneDocument::ToJson() const { return arena_ ? arbook::ToJson(arena_->root()) : *json_; }

SceneBuilder::SceneBuilder(AssetDatabase& assets) : assets_(assets) {}

// Scopes and queued reads point into the documents, so they are dropped before them.
SceneBuilder::~SceneBuilder() {
    scopes_.clear();
    pending_.clear();
    arenaDocuments_.clear();  // a few large blocks, whatever the size of the scene
    DocumentReleaser::Get().Release(documents_);
}

void SceneBuilder::WaitForReleasedDocuments() { DocumentReleaser::Get().Wait(); }

// Each scope is allocated by itself, so a reference to an outer scope stays valid while nested
// templates add more to scopes_.
SceneBuilder::Scope& SceneBuilder::NewScope(const std::string& file) {
    scopes_.push_back(std::make_unique<Scope>(file, assets_));
    return *scopes_.back();
}

void SceneBuilder::AddScene(std::shared_ptr<const json> document, const std::string& file, Scene& scene) {
    // Moving the shared_ptr leaves the json where it is, so `doc` stays valid after the move.
    const json& doc = *document;
    documents_.push_back(std::move(document));
    BuildScene(doc, file, scene);
}

void SceneBuilder::AddScene(SceneDocument document, const std::string& file, Scene& scene) {
    if (!document.arena_) return AddScene(std::move(document.json_), file, scene);
    const ArenaJson& doc = document.arena_->root();
    // Kept by the builder because the queued fields point into the arena until Finish has read
    // them.
    arenaDocuments_.push_back(std::move(document.arena_));
    BuildScene(doc, file, scene);
}

template <class J>
void SceneBuilder::BuildScene(const J& doc, const std::string& file, Scene& scene) {
    Scope& scope = NewScope(file);
    scope.SetRoot(doc);
    CheckKeys(doc, scope, {"objects"}, "a scene");
    const J* objects = Member(doc, "objects");
    // A document without "objects" is a valid, empty scene.
    if (!objects) return;
    ReadContext::Scope s(scope, "objects");
    if (!objects->is_array())
        scope.Fail(std::string("expected an array of objects, got ") + JsonKindName(*objects));
    for (size_t i = 0; i < objects->size(); ++i) {
        ReadContext::Scope item(scope, i);
        BuildNode((*objects)[i], scene, nullptr, scope);
    }
}

// Builds a stored template as an object without a parent and returns its root. The component
// fields stay unread until Finish is called.
SceneObject* SceneBuilder::AddTemplate(std::shared_ptr<ObjectTemplate> objectTemplate, Scene& scene) {
    keepAlive_.push_back(objectTemplate);
    Scope& scope = NewScope(objectTemplate->path());
    scope.SetRoot(objectTemplate->root());
    // The JSON handed over is the "root" member of the file, so paths found by search need this
    // step in front to be right for the file.
    scope.rootPrefix = {{"root", 0, false}};
    // While the path is on the stack, an instance of the same template further down is refused as
    // a cycle.
    templateStack_.push_back(objectTemplate->path());
    ReadContext::Scope s(scope, "root");
    SceneObject* root = BuildNode(objectTemplate->root(), scene, nullptr, scope);
    templateStack_.pop_back();
    return root;
}

// The node and both tables must come from the same WriteHierarchy call, since the numbers written
// in the node are positions in those tables.
SceneObject* SceneBuilder::AddClone(std::shared_ptr<const json> node, Scene& scene,
                                    std::vector<Ref<Object>> externals,
                                    std::vector<std::shared_ptr<Object>> runtimeAssets) {
    documents_.push_back(node);
    Scope& scope = NewScope("<clone>");
    scope.SetRoot(*node);
    scope.isClone = true;
    scope.externals = std::move(externals);
    scope.runtimeAssets = std::move(runtimeAssets);
    return BuildNode(*node, scene, nullptr, scope);
}

template <class J>
SceneObject* SceneBuilder::BuildNode(const J& node, Scene& scene, Transform* parent, Scope& scope) {
    // The guard lowers the depth again on every way out, exceptions included. An instance takes
    // two levels, because its template's root comes back through BuildNode: an instance at depth 3
    // has that root at depth 4.
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{++depth_};
    if (depth_ > kMaxDepth)
        scope.Fail("objects nest deeper than " + std::to_string(kMaxDepth) + " levels (templates included)");
    if (Member(node, "template")) return BuildInstance(node, scene, parent, scope);
    // Instances have already returned above, so they are counted once, when the root of their
    // template gets here.
    if (++objects_ > kMaxObjects)
        scope.Fail("more than " + std::to_string(kMaxObjects) + " objects in one build (templates included)");
    // The enumerators follow the order of the names below, since Members fills `m` by position. A
    // new key has to go into both at the same place, and `m` has to grow with them.
    enum { kId, kName, kTag, kLayer, kActive, kTransform, kComponents, kChildren };
    const J* m[8] = {};
    Members(node, scope, {"id", "name", "tag", "layer", "active", "transform", "components", "children"},
            "an object", m);
    static const std::string kNewObject = "New Object";
    SceneObject* object = SceneObject::Create(
        scene, m[kName] ? std::string(StringOf(*m[kName], "name", scope)) : kNewObject, parent);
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

// Builds the template in a scope of its own, then lays the instance's keys over its root. Ids
// inside the template are thus unknown to the file that uses it, and two instances of one template
// don't clash. The outer file names the root by the instance's own "id" and reaches deeper objects
// as "#id/child".
template <class J>
SceneObject* SceneBuilder::BuildInstance(const J& node, Scene& scene, Transform* parent, Scope& scope) {
    CheckKeys(node, scope,
              {"template", "id", "name", "tag", "layer", "active", "transform", "components", "children",
               "overrides"},
              "a template instance");
    std::shared_ptr<ObjectTemplate> tmpl;
    {
        ReadContext::Scope s(scope, "template");
        std::string path = StringAt(node, "template", scope);
        // The stack holds the templates being built right now, so if A uses B and B uses A, the
        // build fails with the chain "A -> B -> A". Using one template twice side by side is
        // allowed, as the first use has been popped by then.
        if (std::find(templateStack_.begin(), templateStack_.end(), path) != templateStack_.end()) {
            std::string chain;
            for (auto& t : templateStack_) chain += t + " -> ";
            scope.Fail("cycle in templates: " + chain + path);
        }
        // The load error is wrapped so that the path points at the instance that asked for the
        // template, with the original text kept behind it.
        try {
            tmpl = assets_.Load<ObjectTemplate>(path);
        } catch (const ContentError& e) {
            scope.Fail(std::string("cannot load template: ") + std::string(e.what()));
        }
    }
    // Queued reads point into the template's JSON, so it has to outlive them.
    keepAlive_.push_back(tmpl);
    Scope& inner = NewScope(tmpl->path());
    inner.SetRoot(tmpl->root());
    inner.rootPrefix = {{"root", 0, false}};
    templateStack_.push_back(tmpl->path());
    SceneObject* root = nullptr;
    {
        ReadContext::Scope s(inner, "root");
        root = BuildNode(tmpl->root(), scene, parent, inner);
    }
    templateStack_.pop_back();

    // This goes into the outer scope, whether or not the template gives its root an id of its own.
    if (auto* id = Member(node, "id")) scope.Declare(*id, root);
    if (Member(node, "name")) root->set_name(StringAt(node, "name", scope));
    ApplyObjectKeys(node, *root, scope);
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
    // Overrides come last, so they can also address the children and components that the instance
    // has just added.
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

// Creates the components in list order. The type, the id and the shape of "fields" are checked
// now; the names and values inside "fields" are not looked at until Finish.
template <class J>
void SceneBuilder::AddComponents(const J& list, SceneObject& object, Scope& scope) {
    ReadContext::Scope s(scope, "components");
    if (!list.is_array())
        scope.Fail(std::string("expected an array of components, got ") + JsonKindName(list));
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope item(scope, i);
        const J& c = list[i];
        enum { kType, kId, kFields };
        const J* m[3] = {};
        Members(c, scope, {"type", "id", "fields"}, "a component", m);
        if (!m[kType]) scope.Fail("a component needs a \"type\"");
        const std::string_view type = StringOf(*m[kType], "type", scope);
        const TypeInfo* info = TypeRegistry::Find(type);
        std::unique_ptr<Component> component = info ? TypeRegistry::CreateComponent(*info) : nullptr;
        // The three messages tell apart the transform, which isn't listed as a component, a
        // registered component type that can't be created, and a name that is no component type.
        if (!component) {
            ReadContext::Scope t(scope, "type");
            if (type == "Transform") scope.Fail("the transform is given by the object's \"transform\"");
            if (info && info->kind == TypeKind::Component)
                scope.Fail(std::string("component type '") + std::string(type) + "' is abstract");
            scope.Fail(std::string("unknown component type '") + std::string(type) + "'");
        }
        // The object takes ownership, so the queue keeps a plain pointer. Until Finish the
        // component has the values it was constructed with.
        Component* added = object.AddComponent(std::move(component));
        if (m[kId]) scope.Declare(*m[kId], added);
        if (auto* fields = m[kFields]) {
            ReadContext::Scope f(scope, "fields");
            if (!fields->is_object())
                scope.Fail(std::string("expected an object of fields, got ") + JsonKindName(*fields));
            pending_.push_back(Pending{&scope, info, added, fields, &ReadFieldsOf<J>});
        }
    }
}

// Changes one object of an instance. The entry belongs to the file that holds the instance, so
// references in its fields resolve against that file's ids, not the template's.
template <class J>
void SceneBuilder::ApplyOverride(const J& entry, SceneObject& root, Scope& scope) {
    CheckKeys(entry, scope, {"path", "name", "tag", "layer", "active", "transform", "component", "fields"},
              "an override");
    SceneObject* target = &root;
    if (Member(entry, "path")) {
        std::string path = StringAt(entry, "path", scope);
        // A missing or empty path means the root of the instance; otherwise Find looks the path up
        // from that root.
        if (!path.empty()) {
            Transform* t = root.transform()->Find(path);
            if (!t) {
                ReadContext::Scope s(scope, "path");
                scope.Fail(std::string("the template has no object '") + path + "'");
            }
            target = t->sceneObject();
        }
    }
    if (Member(entry, "name")) target->set_name(StringAt(entry, "name", scope));
    ApplyObjectKeys(entry, *target, scope);
    const J* fields = Member(entry, "fields");
    // The keys applied above need no component. An override that names a component without giving
    // fields changes nothing in it, but still fails below when the object has no such component.
    if (!Member(entry, "component")) {
        if (fields) scope.Fail("an override with \"fields\" names its \"component\"");
        return;
    }
    std::string type = StringAt(entry, "component", scope);
    Component* found = nullptr;
    // Takes the first component whose registered type has exactly this name. The name of a base
    // type doesn't match, and a second component of the same type can't be reached by an override.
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
        // This comes after the template's own fields for the component in the queue, so the
        // override is read last: with a speed of 2 in the template and 5 here, Finish reads the 2
        // first and then the 5.
        pending_.push_back(Pending{&scope, TypeRegistry::FindFor(*found), found, fields, &ReadFieldsOf<J>});
    }
}

// Runs the queue in the order it was filled, which overrides rely on. The first error ends it, and
// the fields after that stay unread.
void SceneBuilder::Finish() {
    auto pending = std::move(pending_);
    pending_.clear();
    // One scratch serves the whole queue, so storage grown for one component is used again for the
    // next.
    FieldScratch scratch;
    for (auto& p : pending) {
        Scope& scope = *p.scope;
        // Reading starts from an empty path, so the path in a codec's error counts from the
        // fields, as in "$.speed".
        scope.ClearPath();
        try {
            p.read(*p.info, TypeRegistry::AsType(*p.info, *p.component), p.fields, scope, scratch);
        } catch (const ContentError& e) {
            // The error's path starts at the fields; put the way to them in front.
            scope.set_pathSegments(scope.PathTo(p.fields));
            // substr(1) drops the second "$": "$.objects[2].components[0].fields" and "$.speed"
            // join to "$.objects[2].components[0].fields.speed".
            throw ContentError(e.file(), scope.jsonPath() + e.jsonPath().substr(1), e.problem());
        }
    }
}

namespace {

// Writes object and asset references in the forms that a clone's scope resolves. `local` has to be
// filled before the first write, because an object missing from it is taken to lie outside the
// hierarchy.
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
        // Each outside reference adds an entry, even when its target is already listed; the third
        // one is written as "#^2".
        externals_.emplace_back(const_cast<Object*>(o));
        return std::string("#^") + std::to_string(externals_.size() - 1);
    }
    json WriteAsset(const std::shared_ptr<Object>& a) override {
        if (!a) return nullptr;
        std::string path = db_.PathOf(a.get());
        // An asset with a path is written as that path and resolved through the database again;
        // one without is kept by pointer in the table.
        if (!path.empty()) return path;
        runtimeAssets_.push_back(a);
        return json{{"runtimeAsset", runtimeAssets_.size() - 1}};
    }

private:
    AssetDatabase& db_;
    std::vector<Ref<Object>>& externals_;
    std::vector<std::shared_ptr<Object>>& runtimeAssets_;
};

// Uses the keys that BuildNode accepts, and recurses through the children. Each object written
// must already have an id in `local`, or at() throws.
json WriteNode(const SceneObject& o, CloneWriter& w) {
    json node = {{"id", w.local.at(&o)},
                 {"name", o.name()},
                 {"tag", o.tag()},
                 {"layer", o.layer()},
                 {"active", o.activeSelf()}};
    const Transform& t = *o.transform();
    // The rotation is written as four numbers with w last, the form ReadTransform takes as a
    // quaternion, so it isn't converted to Euler angles and back.
    const Quaternion& q = t.localRotation();
    node["transform"] = {{"position", {t.localPosition().x, t.localPosition().y, t.localPosition().z}},
                         {"rotation", {q.x, q.y, q.z, q.w}},
                         {"scale", {t.localScale().x, t.localScale().y, t.localScale().z}}};
    json comps = json::array();
    for (auto& c : o.components()) {
        if (c.get() == o.transform()) continue;
        const TypeInfo* info = TypeRegistry::FindFor(*c);
        // This test has to agree with the one in WriteHierarchy: a component let through here
        // without having been given an id there would make local.at throw.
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
    // All ids are given out before anything is written, so a field can refer to an object that
    // comes later in the hierarchy. Objects and components share the counter: an object with one
    // registered component besides its transform takes, say, o0 and o1, and the next object starts
    // at o2.
    int next = 0;
    // The cast is there for the call to Visit; the lambda itself only reads the objects.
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
