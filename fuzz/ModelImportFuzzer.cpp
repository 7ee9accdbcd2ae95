// glTF import: an input is a model file, read as a binary .glb when it starts with glTF's magic and
// as a .gltf text otherwise (buffers and images it names are looked up beside it and are absent).

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "platform/content/import/GltfImporter.h"

using namespace arbook;

namespace {
fuzz::ScratchCleanup cleanup;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string path = fuzz::WriteScratch(binary ? "model.glb" : "model.gltf", data, size);
    try {
        GltfImporter::Load(path);
    } catch (const std::exception&) {
    }
    return 0;
}
