// Scene files: JSON text through the scene document reader into the scene builder, with a component
// type that has a field of every kind. Every input must end in a scene or one ContentError.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "platform/content/AssetDatabase.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"
#include "platform/content/SceneBuilder.h"
#include "platform/core/Engine.h"

using namespace arbook;

namespace {
Engine* engine = nullptr;
fuzz::ScratchCleanup cleanup;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    engine = new Engine();
    engine->Service<AssetDatabase>().set_root(fuzz::ScratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Read as scene files are: into an arena document, or as nlohmann::json where the fast parser
    // declines the text.
    std::string text;
    text.reserve(size + kJsonPadding);
    text.assign(reinterpret_cast<const char*>(data), size);
    std::optional<SceneDocument> doc;
    try {
        doc.emplace(SceneDocument::Parse(text, "scenes/Fuzz.scene.json"));
    } catch (const ContentError&) {
        return 0;
    }
    Scene& staging = engine->CreateScene("<fuzz>", {}, -1, false);
    try {
        SceneBuilder builder(engine->Service<AssetDatabase>());
        builder.AddScene(std::move(*doc), "scenes/Fuzz.scene.json", staging);
        builder.Finish();
    } catch (const ContentError&) {
    }
    engine->UnloadScene(staging);
    return 0;
}
