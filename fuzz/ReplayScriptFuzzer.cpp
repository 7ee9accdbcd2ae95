// Replay scripts of the replay tracker: JSON text to per-frame tracking results.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "platform/tracker/replay/ReplayScript.h"

using namespace arbook;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        ReplayScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "replay.json");
    } catch (const std::runtime_error&) {
    }
    return 0;
}
