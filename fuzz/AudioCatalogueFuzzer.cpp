// The audio event catalogue (audio/items.json): an input is the catalogue's text, read beside a
// short clip it may name ("clips/tick.wav"), so that items, sub-items and their clips are all read.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/media/AudioCatalogue.h"
#include "platform/media/WavWriter.h"

using namespace arbook;

namespace {
fuzz::ScratchCleanup cleanup;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    const std::string clip = fuzz::WriteScratch("audio/clips/tick.wav", "");
    std::vector<float> samples(80, 0.25f);
    if (!WavWriter::Write(clip, samples, 1, 8000)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AudioCatalogue::Load(fuzz::WriteScratch("audio/items.json", data, size));
    return 0;
}
