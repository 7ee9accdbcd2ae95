/*
 * Loads files as shared assets, caches them, and registers the loaders for text, template and data
 * asset files. Load finds a loader for the path and type, runs it and stores the result; a path
 * with '#' goes to LoadPart, which loads the container file through Load and returns one part of
 * it. Resources::Load tries file extensions for a bare name, and data assets resolve the assets
 * they name, both by way of Load. Cache keys have the form "path|type", and lookup, release and
 * PathOf rely on that shape.
 */
#include "platform/content/AssetDatabase.h"

#include <filesystem>

#include "platform/content/ObjectTemplate.h"
#include "platform/content/Resources.h"
#include "platform/content/SubAssetContainer.h"
#include "platform/content/TextAsset.h"
#include "platform/content/TypeRegistry.h"

namespace fs = std::filesystem;

namespace arbook {

AssetDatabase::AssetDatabase(Engine&) {}
AssetDatabase::~AssetDatabase() = default;

AssetDatabase& AssetDatabase::Get() { return Engine::Get().Service<AssetDatabase>(); }

// Keys hold paths relative to the root, so under another folder the same key would mean a
// different file. Assets that callers still hold stay alive.
void AssetDatabase::set_root(std::string folder) {
    if (folder != root_) cache_.clear();
    root_ = std::move(folder);
}

std::string AssetDatabase::FullPath(const std::string& path) const {
    if (fs::path(path).is_absolute() || root_.empty()) return path;
    return root_ + std::string("/") + path;
}

// Works on the text alone, without touching the disk, so that spellings of one path share a cache
// key: a/./b/../c.txt becomes a/c.txt. Links are not resolved.
std::string AssetDatabase::Normalize(const std::string& path) {
    return fs::path(path).lexically_normal().generic_string();
}

std::shared_ptr<Object> AssetDatabase::LoadPart(const std::string& rawPath, size_t hash,
                                                std::type_index type) {
    // For a/./book.x#cover the file is a/book.x and the part is cover. The split is at the first
    // '#', and the part name is kept as written.
    const std::string file = Normalize(rawPath.substr(0, hash));
    const std::string part = rawPath.substr(hash + 1);
    const std::string path = file + "#" + part;
    const std::string key = path + "|" + TypeDisplayName(type);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const AssetLoader* loader = AssetLoaderRegistry::FindContainer(file);
    if (!loader) throw ContentError(file, "", "has no parts to name with '#'");
    // Loaded with the loader's own type, so the container gets its own cache entry and further
    // parts of it need no second read.
    std::shared_ptr<Object> container = Load(file, loader->type);
    auto* parts = dynamic_cast<SubAssetContainer*>(container.get());
    Object* found = parts ? parts->FindSubAsset(part, type) : nullptr;
    if (!found) {
        const std::string kind = type == typeid(Object) ? std::string("part") : TypeDisplayName(type);
        throw ContentError(file, "", "has no " + kind + " '" + part + "'");
    }
    // The part keeps its container loaded.
    std::shared_ptr<Object> asset(container, found);
    cache_.emplace(key, asset);
    return asset;
}

std::shared_ptr<Object> AssetDatabase::Load(const std::string& rawPath, std::type_index type) {
    if (const size_t hash = rawPath.find('#'); hash != std::string::npos)
        return LoadPart(rawPath, hash, type);
    const std::string path = Normalize(rawPath);
    const AssetLoader* loader = AssetLoaderRegistry::Find(type, path);
    if (!loader) throw ContentError(path, "", "no loader for this kind of file");
    // Uses the loader's type name, not the requested type, so requests of different types that
    // lead to the same loader share one asset.
    const std::string key = path + "|" + loader->typeName;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    AssetLoadContext ctx{path, FullPath(path), this};
    std::error_code ec;
    // With an error code the check does not throw. A missing file or a folder reads "no such
    // file"; other failures, such as denied access, keep the system's message.
    if (!fs::is_regular_file(ctx.fullPath, ec))
        throw ContentError(path, "",
                           ec && ec != std::errc::no_such_file_or_directory ? ec.message() : "no such file");
    std::shared_ptr<Object> asset;
    // A ContentError already names its file, possibly another asset that this one refers to, so it
    // passes unchanged; other exceptions gain this path.
    try {
        asset = loader->load(ctx);
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        throw ContentError(path, "", e.what());
    }
    if (!asset) throw ContentError(path, "", "the " + loader->typeName + " loader refused the file");
    // Cut at the first dot, so door.template.json is named door. A name the loader set is kept.
    if (asset->name().empty()) {
        std::string stem = fs::path(path).filename().string();
        asset->set_name(stem.substr(0, stem.find('.')));
    }
    // Stored only after success, so a failed load leaves no entry and the next call tries again.
    cache_.emplace(key, asset);
    return asset;
}

// True if the path is cached under any type. The closing '|' keeps a/b from matching a key such as
// a/bc|TextAsset, and lower_bound lands on the first key with the prefix if there is one.
bool AssetDatabase::IsLoaded(const std::string& rawPath) const {
    const std::string prefix = Normalize(rawPath) + "|";
    auto it = cache_.lower_bound(prefix);
    return it != cache_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

// Drops the path's entries of every type. Keys of parts start with "file#part|" and so do not
// match "file|": they stay cached and keep their container alive.
void AssetDatabase::Release(const std::string& rawPath) {
    const std::string prefix = Normalize(rawPath) + "|";
    for (auto it = cache_.lower_bound(prefix);
         it != cache_.end() && it->first.compare(0, prefix.size(), prefix) == 0;)
        it = cache_.erase(it);
}

void AssetDatabase::ReleaseAll() { cache_.clear(); }

// Searches the whole cache by address. For a part the answer includes "#part"; an asset that is
// not cached gives an empty string.
std::string AssetDatabase::PathOf(const Object* asset) const {
    for (auto& [key, a] : cache_)
        if (a.get() == asset) return key.substr(0, key.rfind('|'));
    return {};
}

// Null means no asset and is allowed. Load failures are reported again through ctx, which belongs
// to the document that names the asset.
std::shared_ptr<Object> AssetDatabase::ResolveAssetValue(const nlohmann::json& value, std::type_index type,
                                                         ReadContext& ctx) {
    if (value.is_null()) return nullptr;
    if (!value.is_string()) ctx.Fail(std::string("expected an asset path, got ") + JsonKindName(value));
    try {
        return Load(value.get<std::string>(), type);
    } catch (const ContentError& e) {
        ctx.Fail(std::string("cannot load asset: ") + std::string(e.what()));
    }
}

// The first existing file, in the order of loaders and their extensions, decides: if it fails to
// load, the error is logged and null returned without trying the rest. Finding no file gives null
// without a log entry.
std::shared_ptr<Object> Resources::Load(const std::string& name, std::type_index type) {
    AssetDatabase& db = AssetDatabase::Get();
    for (const AssetLoader* loader : AssetLoaderRegistry::All()) {
        if (type != typeid(Object) && loader->type != type) continue;
        for (auto& ext : loader->extensions) {
            std::string path = std::string(Folder) + name + ext;
            std::error_code ec;
            if (!fs::is_regular_file(db.FullPath(path), ec)) continue;
            try {
                return db.Load(path, type);
            } catch (const ContentError& e) {
                Log::Error(e.what());
                return nullptr;
            }
        }
    }
    return nullptr;
}

namespace {

// Data assets may name other assets but no scene objects: they outlive every scene.
class DataAssetReadContext : public ReadContext {
public:
    DataAssetReadContext(const AssetLoadContext& load) : ReadContext(load.path), db_(*load.database) {}
    Object* ResolveObject(const nlohmann::json& value) override {
        if (value.is_null()) return nullptr;
        Fail("a data asset cannot reference scene objects");
    }
    std::shared_ptr<Object> ResolveAsset(const nlohmann::json& value, std::type_index type,
                                         const std::string&) override {
        return db_.ResolveAssetValue(value, type, *this);
    }

private:
    AssetDatabase& db_;
};

// Unknown keys are errors, so a misspelt "feilds" is not silently taken for an asset without
// fields. The type must be registered as a data asset that can be created.
std::shared_ptr<Object> LoadDataAsset(const AssetLoadContext& load) {
    nlohmann::json j = load.ReadJson();
    if (!j.is_object()) load.Fail("expected an object with \"type\" and \"fields\"", "$");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "type" && it.key() != "fields")
            load.Fail(std::string("unknown key '") + it.key() + "' (type, fields)",
                      std::string("$.") + it.key());
    if (!j.contains("type") || !j["type"].is_string())
        load.Fail("expected the data asset's type name", "$.type");
    const std::string typeName = j["type"].get<std::string>();
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (!info || info->kind != TypeKind::DataAsset || !info->createAsset)
        load.Fail(std::string("unknown data asset type '") + typeName + "'", "$.type");
    auto asset = info->createAsset();
    // Without "fields" the asset keeps the values it was created with.
    if (j.contains("fields")) {
        DataAssetReadContext ctx(load);
        ReadContext::Scope s(ctx, "fields");
        TypeRegistry::ReadFields(*info, TypeRegistry::AsType(*info, *asset), j["fields"], ctx);
    }
    return asset;
}

// Creates no objects: the checked "root" JSON is kept, shared and read-only, in the template. It
// is moved out of j last, after the checks that read it.
std::shared_ptr<Object> LoadTemplate(const AssetLoadContext& load) {
    nlohmann::json j = load.ReadJson();
    if (!j.is_object() || !j.contains("root") || !j["root"].is_object())
        load.Fail("expected an object with a \"root\" object", "$");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "root")
            load.Fail(std::string("unknown key '") + it.key() + "' (root)", std::string("$.") + it.key());
    auto root = std::make_shared<const nlohmann::json>(std::move(j["root"]));
    std::string file = fs::path(load.path).filename().string();
    return std::make_shared<ObjectTemplate>(file.substr(0, file.find('.')), load.path, std::move(root));
}

}  // namespace

// The name is left empty for Load to fill in from the file name.
ARBOOK_REGISTER_ASSET_LOADER(TextAsset, {".txt", ".json", ".csv", ".xml", ".bytes", ".md"},
                             [](const AssetLoadContext& ctx) {
                                 return std::make_shared<TextAsset>("", ctx.ReadText());
                             });
ARBOOK_REGISTER_ASSET_LOADER(ObjectTemplate, {".template.json"}, LoadTemplate);
// Registered for Object because the concrete type is known only once the file's "type" is read.
ARBOOK_REGISTER_ASSET_LOADER(Object, {".asset.json"}, LoadDataAsset);

}  // namespace arbook
