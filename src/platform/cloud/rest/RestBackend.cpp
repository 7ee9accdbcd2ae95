#include "platform/cloud/rest/RestBackend.h"

#include "platform/cloud/rest/RestAuth.h"
#include "platform/cloud/rest/RestFirestore.h"
#include "platform/core/Log.h"

namespace arbook {

std::shared_ptr<Auth> RestBackend::CreateAuth(const std::string& appName, const AppOptions& options) {
    // Said once here: otherwise every request would fail later with a less helpful message.
    if (options.apiKey.empty()) Log::Warning("Cloud app \"" + appName + "\": the ApiKey setting is empty");
    if (options.projectId.empty()) Log::Warning("Cloud app \"" + appName + "\": the ProjectId setting is empty");
    return std::make_shared<RestAuth>(settings_, options, SessionFile(settings_.ResolvedSessionFolder(), appName));
}

std::shared_ptr<Firestore> RestBackend::CreateFirestore(const AppOptions& options, std::shared_ptr<Auth> auth) {
    std::weak_ptr<RestAuth> restAuth = std::dynamic_pointer_cast<RestAuth>(auth);
    return std::make_shared<RestFirestore>(settings_, options, [restAuth]() -> IdTokenResult {
        auto a = restAuth.lock();
        return a ? a->IdToken() : IdTokenResult{};
    });
}

}  // namespace arbook
