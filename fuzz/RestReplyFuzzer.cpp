// Replies of the REST cloud services: an error body, a runQuery reply and a document, as a
// server (or something in its place) might send them. A value that decodes must encode to JSON
// that decodes to the same value.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/ValueCodec.h"
#include "platform/cloud/rest/RestAuth.h"
#include "platform/cloud/rest/RestFirestore.h"

using namespace arbook;

namespace {
std::shared_ptr<RestFirestore> firestore;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    CloudSettings settings;
    firestore = std::make_shared<RestFirestore>(settings, AppOptions{"key", "1:2:android:3", "demo-project"},
                                                [](bool) { return IdTokenResult{}; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string status;
    ServiceErrorMessage(body, &status);
    try {
        firestore->ParseQueryReply(body);
    } catch (const CloudError&) {
    }
    try {
        DocumentSnapshot doc = firestore->ParseDocumentReply(body);
        // What was read writes back to the same value.
        ValueCodec codec(firestore->documentsRoot());
        const nlohmann::json written = codec.EncodeFields(doc.fields());
        if (codec.EncodeFields(codec.DecodeFields(written, "round trip")) != written) std::abort();
    } catch (const CloudError&) {
    }
    return 0;
}
