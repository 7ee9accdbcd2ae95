// Tracker data sets: an input is a 4-byte length, the target list (XML) and the data file (DAT),
// written side by side and loaded. The harness seals the data file (its payload size and
// checksum, and the list's copy of the checksum) so that mutations reach the payload's parser
// instead of stopping at the checksum.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/tracker/TrackerDataSet.h"

using namespace arbook;

namespace {
fuzz::ScratchCleanup cleanup;
constexpr size_t kHeaderSize = 32;  // magic, version, count, payload size, checksum
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t xmlSize;
    std::memcpy(&xmlSize, data, 4);
    if (xmlSize > size - 4) return 0;
    std::string xml(reinterpret_cast<const char*>(data) + 4, xmlSize);
    std::string dat(reinterpret_cast<const char*>(data) + 4 + xmlSize, size - 4 - xmlSize);
    if (dat.size() >= kHeaderSize) {
        const uint64_t payload = dat.size() - kHeaderSize;
        const uint64_t sum = TrackerDataSet::Checksum(dat.substr(kHeaderSize));
        std::memcpy(dat.data() + 16, &payload, 8);
        std::memcpy(dat.data() + 24, &sum, 8);
        const auto open = xml.find("<dataChecksum>"), close = xml.find("</dataChecksum>");
        if (open != std::string::npos && close != std::string::npos && close > open) {
            char hex[17];
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
            xml.replace(open + 14, close - open - 14, std::string("\"") + hex + "\"");
        }
    }
    fuzz::WriteScratch("Book.xml", xml);
    fuzz::WriteScratch("Book.dat", dat);
    try {
        TrackerDataSet set = TrackerDataSet::Load(fuzz::ScratchFolder() + "/Book.xml");
        for (auto& t : set.targets()) t.ReferenceImage();
    } catch (const std::runtime_error&) {
    } catch (const cv::Exception&) {
    }
    return 0;
}
