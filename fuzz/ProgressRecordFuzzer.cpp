// Progress records: the "Experiments" JSON text of an app-progress document and the experiment
// totals table, as the cloud or a book hands them over. A record that is read must write back
// to a text that reads as the same record.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "family/ExperimentList.h"
#include "family/ExperimentProgressData.h"

using namespace arbook;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (auto record = ExperimentProgressData::FromJson(text, error)) {
        const std::string written = record->ToJson();
        auto again = ExperimentProgressData::FromJson(written, error);
        if (!again || again->ToJson() != written) std::abort();
    }
    ExperimentList::FromJson(text, error);
    return 0;
}
