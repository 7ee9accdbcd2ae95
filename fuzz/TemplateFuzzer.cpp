// Templates: an input is {"scene": [objects...], "templates": {"templates/A.template.json": {...}}};
// the templates are written as files of a book and the scene that names them is built, so
// instances, overrides, cycles and inclusion limits are all reached.

#include <cstdint>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Engine.h"

using namespace arbook;
using nlohmann::json;

namespace {
Engine* engine = nullptr;
fuzz::ScratchCleanup cleanup;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine = new Engine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!JsonNestingProblem(text.data(), text.size()).empty()) return 0;
    json input;
    try {
        input = ParseJsonText(text);
    } catch (const json::exception&) {
        return 0;
    }
    if (!input.is_object()) return 0;
    AssetDatabase& db = engine->Service<AssetDatabase>();
    db.ReleaseAll();
    const std::string book = fuzz::ScratchFolder() + "/book";
    std::error_code ec;
    std::filesystem::remove_all(book, ec);
    db.set_root(book);
    if (auto t = input.find("templates"); t != input.end() && t->is_object())
        for (auto& [path, body] : t->items()) {
            // Only plain relative names: the input must not write outside the book.
            if (path.empty() || path.size() > 64 || path.find("..") != std::string::npos || path[0] == '/')
                continue;
            fuzz::WriteScratch("book/" + path, body.is_string() ? body.get<std::string>() : body.dump());
        }
    auto scene = std::make_shared<json>(json{{"objects", input.value("scene", json::array())}});
    Scene& staging = engine->CreateScene("<fuzz>", {}, -1, false);
    try {
        SceneBuilder builder(db);
        builder.AddScene(scene, "scenes/Fuzz.scene.json", staging);
        builder.Finish();
    } catch (const ContentError&) {
    }
    engine->UnloadScene(staging);
    db.ReleaseAll();
    return 0;
}
