#pragma once
// The engine's assets by path: each is loaded once with the loader registered for its type and
// extension, cached, and released on request. Paths are relative to the book's folder.

#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/content/FieldCodec.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace arbook {

class AssetDatabase : public EngineService {
public:
    explicit AssetDatabase(Engine& engine);
    ~AssetDatabase() override;
    // The current engine's database.
    static AssetDatabase& Get();

    const std::string& root() const { return root_; }
    void set_root(std::string folder);
    std::string FullPath(const std::string& path) const;

    // Throws ContentError naming the file when it is missing, has no loader or its loader fails.
    // "file#part" names a part of a container asset (a model's mesh, material or clip).
    std::shared_ptr<Object> Load(const std::string& path, std::type_index type = typeid(Object));
    template <class T>
    std::shared_ptr<T> Load(const std::string& path);
    // As Load, but logs the error and gives null.
    template <class T>
    std::shared_ptr<T> TryLoad(const std::string& path);

    bool IsLoaded(const std::string& path) const;
    // Drops the database's hold; holders keep what they have.
    void Release(const std::string& path);
    void ReleaseAll();
    size_t loadedCount() const { return cache_.size(); }
    // The path an asset was loaded from; empty for assets made at run time.
    std::string PathOf(const Object* asset) const;

    // An asset field's JSON value (a path, or null) through this database; a load failure fails
    // `ctx` at the field, quoting the asset's own error.
    std::shared_ptr<Object> ResolveAssetValue(const nlohmann::json& value, std::type_index type,
                                              ReadContext& ctx);

private:
    static std::string Normalize(const std::string& path);
    std::shared_ptr<Object> LoadPart(const std::string& path, size_t hash, std::type_index type);
    std::string root_;
    std::map<std::string, std::shared_ptr<Object>> cache_;  // "path|type" → asset
};

template <class T>
std::shared_ptr<T> AssetDatabase::Load(const std::string& path) {
    auto a = Load(path, typeid(T));
    auto t = std::dynamic_pointer_cast<T>(a);
    if (!t)
        throw ContentError(path, "",
                           "is a " + TypeDisplayName(typeid(*a)) + ", not a " + TypeDisplayName(typeid(T)));
    return t;
}

template <class T>
std::shared_ptr<T> AssetDatabase::TryLoad(const std::string& path) {
    try {
        return Load<T>(path);
    } catch (const ContentError& e) {
        Log::Error(e.what());
        return nullptr;
    }
}

}  // namespace arbook
