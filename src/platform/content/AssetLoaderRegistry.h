#pragma once
// Loaders for asset files, by asset type and file extension. Modules above the content module
// register theirs in their own .cpp:
//
//   ARBOOK_REGISTER_ASSET_LOADER(Texture2D, {".png", ".jpg"},
//       [](const AssetLoadContext& ctx) -> std::shared_ptr<Texture2D> { ... ctx.ReadBytes() ... });
//
// A loader throws (ContentError through ctx.Fail, or any std::exception) or returns null to
// refuse a file; the asset database turns that into one error naming the file.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace arbook {

class AssetDatabase;
class Object;

// Asset files (images, models, data) larger than this are refused before they are read.
inline constexpr uint64_t kMaxAssetFileBytes = 512ull << 20;

struct AssetLoadContext {
    std::string path;      // as content names it, relative to the book
    std::string fullPath;  // on disk
    AssetDatabase* database = nullptr;

    std::vector<uint8_t> ReadBytes() const;
    std::string ReadText() const;
    nlohmann::json ReadJson() const;  // a parse error fails naming the file, line and column
    [[noreturn]] void Fail(const std::string& problem, const std::string& jsonPath = {}) const;
};

using AssetLoadFunction = std::function<std::shared_ptr<Object>(const AssetLoadContext&)>;

struct AssetLoader {
    std::type_index type = typeid(void);
    std::string typeName;
    std::vector<std::string> extensions;  // lower case, with the dot; ".template.json" style allowed
    AssetLoadFunction load;
    bool container = false;
};

class AssetLoaderRegistry {
public:
    template <class T, class F>
    static bool Register(std::string_view typeName, std::vector<std::string> extensions, F load) {
        return Add(
            AssetLoader{typeid(T), std::string(typeName), std::move(extensions),
                        [load = std::move(load)](const AssetLoadContext& ctx) -> std::shared_ptr<Object> {
                            return load(ctx);
                        }});
    }

    // The loader for `path` asked for as `type`: one of that type for the extension, else any
    // loader for the extension (the caller then checks the type), else null. `typeid(Object)`
    // asks for whatever the extension gives.
    static const AssetLoader* Find(std::type_index type, std::string_view path);
    static std::vector<const AssetLoader*> All();
    // Marks the loaders of `type` as making SubAssetContainers, whose parts content names as
    // "file#part"; FindContainer gives the one for a file.
    static bool MarkContainer(std::type_index type);
    static const AssetLoader* FindContainer(std::string_view path);
    // True when `path` ends with `extension`, ignoring case.
    static bool HasExtension(std::string_view path, std::string_view extension);

private:
    static bool Add(AssetLoader loader);
};

}  // namespace arbook

#define ARBOOK_REGISTER_ASSET_LOADER(Type, ...)                                                 \
    namespace {                                                                                 \
    [[maybe_unused]] const bool ARBOOK_CONTENT_UNIQUE(arbookRegisteredLoader_) =                \
        ::arbook::AssetLoaderRegistry::Register<Type>(::arbook::TypeRegistry::ShortName(#Type), \
                                                      __VA_ARGS__);                             \
    }
