/*
 * Keeps the process-wide list of asset loaders, searches it by type and file extension, and gives
 * loaders the readers they use on their file. Registration ends in Add, and Find, FindContainer
 * and All hand out pointers into the list it fills. Container marks sit in a second list keyed by
 * type, so marking and registering may come in either order. Problems met while reading go through
 * Fail, which throws with the path as content names it.
 */
#include "platform/content/AssetLoaderRegistry.h"

#include <algorithm>
#include <cctype>
#include <deque>

#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"
#include "platform/core/InputFile.h"

namespace arbook {

namespace {

// A function-local static, so it exists by the time a registration in another file's static
// initialisation first uses it. A deque, because push_back leaves pointers to its elements valid
// while a vector's growth would not.
std::deque<AssetLoader>& Loaders() {
    static std::deque<AssetLoader> loaders;
    return loaders;
}

}  // namespace

std::vector<uint8_t> AssetLoadContext::ReadBytes() const {
    std::string bytes = ReadText();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

std::string AssetLoadContext::ReadText() const {
    std::string text;
    if (std::string e = ReadInputFile(fullPath, kMaxAssetFileBytes, text); !e.empty())
        Fail(e == "no such file" ? "cannot read the file" : e);
    return text;
}

nlohmann::json AssetLoadContext::ReadJson() const {
    std::string text = ReadText();
    // The nesting check works on the raw text, so a text it refuses never reaches the parser.
    if (std::string e = JsonNestingProblem(text.data(), text.size()); !e.empty()) Fail("invalid JSON: " + e);
    try {
        return ParseJsonText(text);
    } catch (const nlohmann::json::exception& e) {
        Fail(std::string("invalid JSON: ") + e.what());
    }
}

void AssetLoadContext::Fail(const std::string& problem, const std::string& jsonPath) const {
    throw ContentError(path, jsonPath, problem);
}

bool AssetLoaderRegistry::HasExtension(std::string_view path, std::string_view ext) {
    if (path.size() < ext.size()) return false;
    auto tail = path.substr(path.size() - ext.size());
    return std::equal(tail.begin(), tail.end(), ext.begin(), ext.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

const AssetLoader* AssetLoaderRegistry::Find(std::type_index type, std::string_view path) {
    const AssetLoader* exact = nullptr;
    const AssetLoader* any = nullptr;
    size_t exactLen = 0;
    size_t anyLen = 0;
    for (auto& l : Loaders())
        for (auto& e : l.extensions) {
            if (!HasExtension(path, e)) continue;
            // The longest matching extension wins: "x.template.json" is a template, not JSON text.
            if (l.type == type && e.size() > exactLen) {
                exact = &l;
                exactLen = e.size();
            }
            // The comparison is strict, so among loaders with equally long matching extensions the
            // first registered wins. This fallback ignores the type and is used only when no
            // loader of the asked type matches.
            if (e.size() > anyLen) {
                any = &l;
                anyLen = e.size();
            }
        }
    return exact ? exact : any;
}

std::vector<const AssetLoader*> AssetLoaderRegistry::All() {
    std::vector<const AssetLoader*> out;
    for (auto& l : Loaders()) out.push_back(&l);
    return out;
}

namespace {
std::vector<std::type_index>& ContainerTypes() {
    static std::vector<std::type_index> types;
    return types;
}
}  // namespace

bool AssetLoaderRegistry::MarkContainer(std::type_index type) {
    ContainerTypes().push_back(type);
    for (auto& l : Loaders())
        if (l.type == type) l.container = true;
    return true;
}

const AssetLoader* AssetLoaderRegistry::FindContainer(std::string_view path) {
    for (auto& l : Loaders()) {
        if (!l.container) continue;
        for (auto& e : l.extensions)
            if (HasExtension(path, e)) return &l;
    }
    return nullptr;
}

bool AssetLoaderRegistry::Add(AssetLoader loader) {
    // Picks up a mark made before this loader was registered; MarkContainer itself covers loaders
    // already in the list.
    loader.container =
        std::find(ContainerTypes().begin(), ContainerTypes().end(), loader.type) != ContainerTypes().end();
    for (auto& e : loader.extensions)
        std::transform(e.begin(), e.end(), e.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Loaders().push_back(std::move(loader));
    return true;
}

}  // namespace arbook
