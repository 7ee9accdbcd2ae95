// Image import: PNG, JPEG and the other formats the importer decodes, from bytes in memory.

#include <cstdint>
#include <span>
#include <stdexcept>

#include "FuzzSupport.h"
#include "platform/content/import/ImageImporter.h"

using namespace arbook;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        ImageImporter::Decode(std::span<const uint8_t>(data, size), "image.png");
    } catch (const std::exception&) {
    }
    return 0;
}
