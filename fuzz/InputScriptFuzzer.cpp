// The --input script of `arbook play`: JSON text to per-frame touches, gyroscope and UI input.

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "InputScript.h"
#include "platform/content/ContentError.h"
#include "platform/content/JsonText.h"

using namespace arbook;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!JsonNestingProblem(text.data(), text.size()).empty()) return 0;
    try {
        cli::ParseInputScript(ParseJsonText(text), "input.json");
    } catch (const nlohmann::json::exception&) {
    } catch (const ContentError&) {
    }
    return 0;
}
